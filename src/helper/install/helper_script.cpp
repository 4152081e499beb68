#include "helper/install/helper_script.h"

#include <system_error>

#include "platform/shell.h"

namespace zevra {

bool is_helper_script(const std::filesystem::path& path) {
    std::error_code unreadable;  // a folder that cannot be read holds no script
    return std::filesystem::is_regular_file(path, unreadable);
}

std::optional<std::filesystem::path> find_helper_script(Shell& shell, std::string_view name) {
    const auto resources = shell.resource_dir();
    if (!resources) return std::nullopt;
    auto path = *resources / "helper" / name;
    if (!is_helper_script(path)) return std::nullopt;
    return path;
}

}  // namespace zevra
