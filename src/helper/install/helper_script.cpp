/*
 * Finds the helper's scripts in the app's resource folder and decides whether each may be handed
 * to root. find_helper_script gives a path only when the script exists and root_file_distrust
 * finds no fault from the resources' top down. find_installer also requires the hand-off token
 * path to be valid UTF-8. Refusals are reported on standard error.
 */
#include "helper/install/helper_script.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "helper/install/install_task.h"
#include "helper/install/root_file_trust.h"
#include "platform/shell.h"
#include "util/unicode.h"

namespace zevra {

bool is_helper_script(const std::filesystem::path& path) {
    std::error_code unreadable;  // a folder that cannot be read holds no script
    // symlink_status does not follow links, so a link to a script is refused; a failed look gives
    // a status that is not a regular file.
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, unreadable));
}

std::optional<std::filesystem::path> find_helper_script(Shell& shell, std::string_view name) {
    const auto resources = shell.resource_dir();
    if (!resources) return std::nullopt;
    auto path = resources->folder / "helper" / name;
    std::error_code unreadable;  // a folder that cannot be read holds no script
    // A dangling link still exists here, so it goes on to be refused and logged instead of passing
    // silently as absent.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, unreadable))) {
        return std::nullopt;
    }
    // The effective user id is the owner, besides root, that the check accepts.
    if (const auto distrust = root_file_distrust(path, resources->top, ::geteuid())) {
        std::fprintf(stderr, "zevra: the helper script %s is not used: %s %s\n", path.c_str(),
                     distrust->path.c_str(), distrust->reason.c_str());
        return std::nullopt;
    }
    return path;
}

std::optional<std::filesystem::path> find_installer(Shell& shell,
                                                    const std::filesystem::path& data_dir) {
    auto script = find_helper_script(shell, "install.sh");
    if (!script) return std::nullopt;
    // As with the script's own path, the line would spell another file.
    const auto token_file = helper_token_path(data_dir);
    if (!is_valid_utf8(token_file.native())) {
        std::fprintf(stderr, "zevra: the helper installer is not used: %s is not named in UTF-8\n",
                     token_file.c_str());
        return std::nullopt;
    }
    return script;
}

}  // namespace zevra
