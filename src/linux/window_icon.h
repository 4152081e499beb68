#pragma once
// The app mark as an image: the window's icon at 32 x 32, and the installed
// app icons at the desktop's usual sizes.

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace zevra {

// A new `size` x `size` RGBA image of the app mark: a dark teal square with
// rounded corners and the white two-stroke glyph, transparent outside the
// corners. The caller owns the image.
GdkPixbuf* draw_app_mark(int size);

// The mark at 32 x 32.
GdkPixbuf* draw_window_icon();

}  // namespace zevra
