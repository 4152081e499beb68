#pragma once
// Where the app's folders are on a Linux desktop.

#include <filesystem>
#include <optional>

#include "platform/shell.h"

namespace zevra {

// $XDG_DATA_HOME/<bundle id>, by default ~/.local/share/<bundle id>.
std::optional<std::filesystem::path> xdg_app_data_dir();

// The app's resources: the folder named by ZEVRA_RESOURCE_DIR when it is set
// and not empty (tests point the app at fixtures with it), made absolute
// against the current folder, which is then its own top: the variable says
// nothing of the folders above it, and whoever sets the app's environment
// chooses what it runs anyway (PATH). Else the folder beside the running
// binary (`resource_dir_beside`); nothing when the binary's own path cannot be
// read. Never a folder named when the app was built: whoever can write there
// would choose what the helper install runs as root.
std::optional<ResourceDir> app_resource_dir();

// <prefix>/share/zevra for an installed binary <prefix>/bin/zevra; for a
// binary anywhere else the share/zevra folder beside it, where the build
// folder keeps its own copy of the resources. Its top is the share folder.
ResourceDir resource_dir_beside(const std::filesystem::path& binary);

// The running binary's own path.
std::filesystem::path own_binary_path();

}  // namespace zevra
