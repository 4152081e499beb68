#pragma once
// The icon the app's notifications show, found beside the running binary as
// its resource folder is.

#include <filesystem>
#include <string>

namespace zevra {

// The app's icon name (its bundle id) where `binary` is installed in
// <prefix>/bin with the app icons in <prefix>/share/icons; the absolute path
// of the icon the build draws beside `binary` (app_icons/) when it runs from
// its build folder; empty when neither is there.
std::string notification_icon_for(const std::filesystem::path& binary);

}  // namespace zevra
