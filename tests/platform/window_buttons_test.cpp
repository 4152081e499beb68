// The window's buttons follow the desktop's decoration layout: minimize and
// close where it puts them, never maximize.

#include <gtest/gtest.h>

#include "linux/window_buttons.h"

namespace zevra {
namespace {

using enum WindowButton;

TEST(WindowButtonLayout, KeepsMinimizeAndCloseWhereTheLayoutPutsThem) {
    const struct {
        const char* layout;
        WindowButtonLayout expected;
    } cases[] = {
        {"menu:minimize,maximize,close", {{}, {minimize, close}}},  // GTK's default
        {"appmenu:close", {{}, {close}}},
        {"close,minimize,maximize:", {{close, minimize}, {}}},
        {"close:minimize", {{close}, {minimize}}},
        {"icon,close", {{close}, {}}},  // without a colon everything is at the start
        {":close,close,minimize", {{}, {close, minimize}}},
        {"maximize:menu", {{}, {}}},
        {"", {{}, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_button_layout(c.layout), c.expected) << c.layout;
    }
}

}  // namespace
}  // namespace zevra
