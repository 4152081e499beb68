// The window icon is the app mark at 32 x 32: a teal rounded square with the
// white glyph, transparent outside its corners.

#include <gtest/gtest.h>

#include <cstdint>

#include "linux/window_icon.h"

namespace zevra {
namespace {

struct Pixel {
    int red, green, blue, alpha;
};

Pixel pixel_at(GdkPixbuf* image, int x, int y) {
    const guint8* row = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image);
    const guint8* p = row + x * gdk_pixbuf_get_n_channels(image);
    return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, IsTheMarkAt32By32) {
    GdkPixbuf* icon = draw_window_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    EXPECT_EQ(gdk_pixbuf_get_n_channels(icon), 4);

    enum class Expect { transparent, teal, white };
    const struct {
        int x, y;
        Expect expected;
    } cases[] = {
        {0, 0, Expect::transparent},  // outside the rounded corners
        {31, 0, Expect::transparent},
        {0, 31, Expect::transparent},
        {31, 31, Expect::transparent},
        {16, 0, Expect::teal},  // the square's edges
        {0, 16, Expect::teal},
        {24, 24, Expect::teal},  // away from the glyph
        {16, 10, Expect::white},  // the glyph's top stroke
        {15, 16, Expect::white},  // its diagonal stroke
    };
    for (const auto& c : cases) {
        const Pixel p = pixel_at(icon, c.x, c.y);
        switch (c.expected) {
            case Expect::transparent:
                EXPECT_EQ(p.alpha, 0) << c.x << ',' << c.y;
                break;
            case Expect::teal:
                EXPECT_EQ(p.alpha, 255) << c.x << ',' << c.y;
                EXPECT_EQ(p.red, 0x0b) << c.x << ',' << c.y;
                EXPECT_EQ(p.green, 0x75) << c.x << ',' << c.y;
                EXPECT_EQ(p.blue, 0x68) << c.x << ',' << c.y;
                break;
            case Expect::white:
                EXPECT_EQ(p.alpha, 255) << c.x << ',' << c.y;
                EXPECT_GE(p.red + p.green + p.blue, 3 * 240) << c.x << ',' << c.y;
                break;
        }
    }
    g_object_unref(icon);
}

}  // namespace
}  // namespace zevra
