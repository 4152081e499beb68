#include "linux/xdg_paths.h"

#include <glib.h>

#include <system_error>

#include "lib/config.h"

namespace zevra {

std::optional<std::filesystem::path> xdg_app_data_dir() {
    const char* data_home = g_get_user_data_dir();
    if (!data_home || !*data_home) return std::nullopt;
    return std::filesystem::path(data_home) / bundle_id;
}

std::filesystem::path own_binary_path() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::filesystem::path app_resource_dir() {
    const std::filesystem::path binary = own_binary_path();
    if (!binary.empty()) {
        const auto installed = binary.parent_path().parent_path() / "share" / "zevra";
        std::error_code error;
        if (binary.parent_path().filename() == "bin" &&
            std::filesystem::is_directory(installed, error)) {
            return installed;
        }
    }
    return ZEVRA_SOURCE_DIR;
}

}  // namespace zevra
