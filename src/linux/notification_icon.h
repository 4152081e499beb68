#pragma once
// The icon the app's notifications show, found beside the running binary as
// its resource folder is.

#include <filesystem>
#include <string>

namespace zevra {

// The absolute path of the app's icon file: the installed icon where `binary`
// is installed in <prefix>/bin with the app icons in <prefix>/share/icons,
// else the icon the build draws beside `binary` (app_icons/) when it runs from
// its build folder; empty when neither is there. A path, not the icon's name,
// since not every notification server looks names up in the icon theme.
std::string notification_icon_for(const std::filesystem::path& binary);

}  // namespace zevra
