/*
 * Finds an icon file for notifications beside the running binary. An installed location is tried
 * first, then a build-folder location.
 */
#include "linux/notification_icon.h"

#include <system_error>

#include "lib/config.h"

namespace zevra {
namespace {

// Big enough for the notification servers' largest icons.
constexpr const char* icon_size = "128";

// Errors such as a missing path or a denied permission count as "not a file" instead of throwing.
bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Example: /usr/bin/zevra gives /usr/share/icons/hicolor/128x128/apps/<bundle_id>.png when that
// file exists. An empty binary path gives an empty result.
std::string notification_icon_for(const std::filesystem::path& binary) {
    if (binary.empty()) return {};
    const std::filesystem::path folder = binary.parent_path();
    const std::filesystem::path installed = folder.parent_path() / "share" / "icons" /
                                            "hicolor" / (std::string(icon_size) + "x" + icon_size) /
                                            "apps" / (std::string(bundle_id) + ".png");
    if (folder.filename() == "bin" && is_file(installed)) {
        return installed.lexically_normal().string();
    }
    // Reached when the binary is not in a folder named bin, or when the installed icon is absent.
    const std::filesystem::path built = folder / "app_icons" / (std::string(icon_size) + ".png");
    if (is_file(built)) return built.lexically_normal().string();
    return {};
}

}  // namespace zevra
