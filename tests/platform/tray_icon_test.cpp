// The menu-bar icon is the app mark as a template: the solid rounded square,
// 30 px across in the middle of 36, with the mark's glyph cut out of it.

#include <gtest/gtest.h>

#include "linux/window_icon.h"
#include "tray/tray_icon.h"

namespace zevra {
namespace {

GdkPixbuf* decoded_tray_icon() {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const auto png = tray_icon_png();
    gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
    if (icon) g_object_ref(icon);
    g_object_unref(loader);
    return icon;
}

const guint8* pixel_at(GdkPixbuf* image, int x, int y) {
    return gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
           x * gdk_pixbuf_get_n_channels(image);
}

TEST(TrayIcon, IsTheMarksSquareWithItsGlyphCutOut) {
    constexpr int square = 30;
    constexpr int margin = 3;
    GdkPixbuf* tray = decoded_tray_icon();
    ASSERT_NE(tray, nullptr);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(tray), 4);
    GdkPixbuf* mark = draw_app_mark(square);

    // Every pixel that the mark draws clearly as its square is opaque in the
    // tray icon, and every one it draws clearly as its glyph is cut out;
    // edges, where the two drawings smooth differently, are left aside.
    int square_pixels = 0;
    int glyph_pixels = 0;
    for (int y = 0; y < square; ++y) {
        for (int x = 0; x < square; ++x) {
            const guint8* m = pixel_at(mark, x, y);
            const int tray_alpha = pixel_at(tray, x + margin, y + margin)[3];
            if (m[3] != 255) continue;
            if (m[0] == 0x0b && m[1] == 0x75 && m[2] == 0x68) {
                ++square_pixels;
                EXPECT_GE(tray_alpha, 192) << "square at " << x << ',' << y;
            } else if (m[0] + m[1] + m[2] >= 3 * 250) {
                ++glyph_pixels;
                EXPECT_LE(tray_alpha, 64) << "glyph at " << x << ',' << y;
            }
        }
    }
    EXPECT_GT(glyph_pixels, 20);
    EXPECT_GT(square_pixels, 500);
    // Outside the square the icon is clear.
    for (const auto& [x, y] : {std::pair{0, 0}, {35, 0}, {0, 35}, {35, 35}, {18, 1}, {1, 18}}) {
        EXPECT_EQ(pixel_at(tray, x, y)[3], 0) << x << ',' << y;
    }
    g_object_unref(mark);
    g_object_unref(tray);
}

}  // namespace
}  // namespace zevra
