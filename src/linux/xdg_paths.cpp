/*
 * Finds the per-user data folder and the resource folders from the environment, the XDG data home
 * and the running binary's path.
 */
#include "linux/xdg_paths.h"

#include <glib.h>

#include <cstdlib>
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
    // The error_code overload doesn't throw; on failure it yields an empty path, which
    // app_resource_dir treats as no resource folder.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

ResourceDir resource_dir_beside(const std::filesystem::path& binary) {
    const auto folder = binary.parent_path();
    // For example, /usr/bin/zevra gives prefix /usr and {/usr/share/zevra, /usr/share}, while
    // /home/a/build/zevra gives {/home/a/build/share/zevra, /home/a/build/share}.
    const auto prefix = folder.filename() == "bin" ? folder.parent_path() : folder;
    return {prefix / "share" / "zevra", prefix / "share"};
}

std::optional<ResourceDir> app_resource_dir() {
    if (const char* chosen = std::getenv("ZEVRA_RESOURCE_DIR"); chosen && *chosen) {
        std::error_code no_current_folder;
        auto folder = std::filesystem::absolute(chosen, no_current_folder);
        if (no_current_folder) return std::nullopt;
        return ResourceDir{folder, folder};
    }
    const std::filesystem::path binary = own_binary_path();
    if (binary.empty()) return std::nullopt;
    return resource_dir_beside(binary);
}

}  // namespace zevra
