#pragma once
// The window's icon: the app mark drawn at 32 x 32.

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace zevra {

// A new 32 x 32 RGBA image of the app mark: a dark teal square with rounded
// corners and the white two-stroke glyph, transparent outside the corners.
// The caller owns the image.
GdkPixbuf* draw_window_icon();

}  // namespace zevra
