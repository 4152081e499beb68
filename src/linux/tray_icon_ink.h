#pragma once
// The tray icon is a template: only its alpha carries the picture. Linux
// panels show a pixmap as it is, so the app inks it itself: light on the dark
// panels most desktops have, dark where the desktop prefers light.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

namespace zevra {

enum class TrayInk { light, dark };

// The ink for the desktop's colour scheme ("default", "prefer-dark",
// "prefer-light"); light unless the desktop asks for light.
TrayInk tray_ink_for(std::string_view color_scheme);

// A new 8-bit RGBA copy of `icon` whose every pixel has the ink's colour and
// its own alpha.
GdkPixbuf* inked_icon(const GdkPixbuf* icon, TrayInk ink);

}  // namespace zevra
