#pragma once
// Where the app's folders are on a Linux desktop.

#include <filesystem>
#include <optional>

namespace zevra {

// $XDG_DATA_HOME/<bundle id>, by default ~/.local/share/<bundle id>.
std::optional<std::filesystem::path> xdg_app_data_dir();

// <prefix>/share/zevra beside an installed binary (<prefix>/bin), else the
// source tree the binary was built from.
std::filesystem::path app_resource_dir();

// The running binary's own path.
std::filesystem::path own_binary_path();

}  // namespace zevra
