#pragma once

#include <span>

namespace zevra {

// The menu-bar icon: a 36x36 RGBA PNG built into the executable, drawn as a
// template image (only its alpha channel counts).
std::span<const unsigned char> tray_icon_png();

}  // namespace zevra
