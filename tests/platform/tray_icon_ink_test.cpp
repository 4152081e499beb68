// The tray icon is a black template; the app inks it so it shows on the
// desktop's panel: light unless the desktop prefers light.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "linux/tray_icon_ink.h"

namespace zevra {
namespace {

TEST(TrayIconInk, IsLightUnlessTheDesktopPrefersLight) {
    const struct {
        std::string scheme;
        TrayInk ink;
    } cases[] = {
        {"default", TrayInk::light},  // stock panels are dark whatever the app theme
        {"prefer-dark", TrayInk::light},
        {"prefer-light", TrayInk::dark},
        {"", TrayInk::light},
        {"something-new", TrayInk::light},
    };
    for (const auto& c : cases) EXPECT_EQ(tray_ink_for(c.scheme), c.ink) << c.scheme;
}

// A 2x1 template: one opaque black pixel, one half-transparent one.
GdkPixbuf* black_template() {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
    guchar* p = gdk_pixbuf_get_pixels(icon);
    const guchar pixels[] = {0, 0, 0, 255, 0, 0, 0, 128};
    std::copy(std::begin(pixels), std::end(pixels), p);
    return icon;
}

TEST(TrayIconInk, RecoloursEveryPixelAndKeepsItsAlpha) {
    GdkPixbuf* icon = black_template();
    for (const TrayInk ink : {TrayInk::light, TrayInk::dark}) {
        GdkPixbuf* inked = inked_icon(icon, ink);
        ASSERT_EQ(gdk_pixbuf_get_n_channels(inked), 4);
        const guchar* p = gdk_pixbuf_get_pixels(inked);
        EXPECT_EQ(p[3], 255);
        EXPECT_EQ(p[7], 128);
        for (const int pixel : {0, 4}) {
            const int brightness = p[pixel] + p[pixel + 1] + p[pixel + 2];
            if (ink == TrayInk::light) {
                EXPECT_GT(brightness, 3 * 220) << "light ink is near white";
            } else {
                EXPECT_LT(brightness, 3 * 64) << "dark ink is near black";
            }
        }
        g_object_unref(inked);
    }
    // The template itself is left as it was.
    EXPECT_EQ(gdk_pixbuf_get_pixels(icon)[0], 0);
    g_object_unref(icon);
}

}  // namespace
}  // namespace zevra
