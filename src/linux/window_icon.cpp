/*
 * Draws the app mark with cairo on an ARGB surface of any square size and copies it into a
 * GdkPixbuf; the window icon is the 32-pixel case.
 */
#include "linux/window_icon.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <numbers>

namespace zevra {

GdkPixbuf* draw_app_mark(int size) {
    // The page's mark (ui/src/components/Mark.tsx) is drawn on a 24 x 24 box:
    // a square with corner radius 6.5 and the glyph path "M8 8h8L8 16".
    constexpr double box = 24;
    constexpr double radius = 6.5;
    constexpr double quarter = std::numbers::pi / 2;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // Scaling lets every coordinate below be given in the 24-unit box. At size 32 one unit is 32 /
    // 24 ≈ 1.33 px, so the 2.5-unit stroke is about 3.3 px wide.
    cairo_scale(cr, size / box, size / box);

    cairo_new_sub_path(cr);
    // Four quarter arcs, starting at the top-right corner and running clockwise in cairo's y-down
    // angles, trace the rounded square.
    cairo_arc(cr, box - radius, radius, radius, -quarter, 0);
    cairo_arc(cr, box - radius, box - radius, radius, 0, quarter);
    cairo_arc(cr, radius, box - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, radius, radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0x0b / 255.0, 0x75 / 255.0, 0x68 / 255.0);
    cairo_fill(cr);

    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 16, 8);
    cairo_line_to(cr, 8, 16);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);

    // The pixbuf is a copy of the surface, so the surface can be destroyed right after.
    GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return icon;
}

GdkPixbuf* draw_window_icon() { return draw_app_mark(32); }

}  // namespace zevra
