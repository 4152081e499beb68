/*
 * Picks the tray ink from the desktop colour scheme and recolours a template icon with it, keeping
 * only the original alpha.
 */
#include "linux/tray_icon_ink.h"

#include <array>

namespace zevra {
namespace {

using Rgb = std::array<guchar, 3>;

// Near the foreground colours of dark and light panels.
constexpr Rgb light_ink{0xf6, 0xf5, 0xf4};
constexpr Rgb dark_ink{0x24, 0x1f, 0x31};

}  // namespace

TrayInk tray_ink_for(std::string_view color_scheme) {
    // Only an exact "prefer-light" gives dark ink; any other value, empty included, gives light.
    return color_scheme == "prefer-light" ? TrayInk::dark : TrayInk::light;
}

GdkPixbuf* inked_icon(const GdkPixbuf* icon, TrayInk ink) {
    GdkPixbuf* inked = gdk_pixbuf_add_alpha(icon, FALSE, 0, 0, 0);
    const Rgb& colour = ink == TrayInk::light ? light_ink : dark_ink;
    const int width = gdk_pixbuf_get_width(inked);
    const int height = gdk_pixbuf_get_height(inked);
    const int stride = gdk_pixbuf_get_rowstride(inked);
    guchar* pixels = gdk_pixbuf_get_pixels(inked);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are 4 bytes each (RGBA), and rows step by stride, which can exceed width * 4;
            // e.g. pixel (2, 1) starts at stride + 8. Byte 3, the alpha, stays untouched.
            guchar* pixel = pixels + y * stride + x * 4;
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
    return inked;
}

}  // namespace zevra
