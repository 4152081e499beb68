/*
 * Tests the tray's menu handler and the tray build on the test app's fake platform. on_tray_menu
 * is fed ids and checked through the fake shell's window calls and exit code, the fake opener's
 * URLs, the window_shown flag and the two wake signals of the shared state. build_tray is checked
 * through the spec it hands the fake menu bar: id, tooltip, icon bytes, entry order and click
 * handler. A menu bar that fails must fail the build.
 */
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_platform.h"
#include "tray/build_tray.h"
#include "tray/tray_icon.h"

namespace zevra {
namespace {

using std::chrono::milliseconds;

// Only web_base is set; the open entry's URL is built from it, here web_base followed by /app.
AppData with_web_base(std::string web_base) {
    AppData data;
    data.web_base = std::move(web_base);
    return data;
}

TEST(TrayMenu, ShowWindowShowsItNotesItAndWakesBothLoops) {
    testing::TestApp app;
    app.start();
    on_tray_menu(app.app, "window");
    EXPECT_EQ(app.shell.window_calls(),
              (std::vector<std::string>{"regular", "unminimize", "show", "focus"}));
    EXPECT_TRUE(app.app.state->lock()->window_shown);
    // A zero wait succeeds only when the wake was already signalled, so this checks the signal
    // without blocking.
    EXPECT_TRUE(app.app.state->account_wake.wait_for(milliseconds(0)));
    EXPECT_TRUE(app.app.state->helper_wake.wait_for(milliseconds(0)));
}

TEST(TrayMenu, ShowWindowWithoutAWindowStillNotesAndWakes) {
    testing::TestApp app;
    app.shell.has_window = false;
    app.start();
    on_tray_menu(app.app, "window");
    // Without a window only the regular call is made, yet the flag and the wake still happen.
    EXPECT_EQ(app.shell.window_calls(), (std::vector<std::string>{"regular"}));
    EXPECT_TRUE(app.app.state->lock()->window_shown);
    EXPECT_TRUE(app.app.state->account_wake.wait_for(milliseconds(0)));
}

TEST(TrayMenu, OpenOpensTheWebAppAndQuitExits) {
    testing::TestApp app;
    app.start(with_web_base("https://web.test"));
    on_tray_menu(app.app, "open");
    EXPECT_EQ(app.opener.urls(), std::vector<std::string>{"https://web.test/app"});
    // exit_code is optional: empty means no exit was asked for, and quit sets it to 0.
    EXPECT_FALSE(app.shell.exit_code);

    on_tray_menu(app.app, "quit");
    EXPECT_EQ(app.shell.exit_code, 0);
}

TEST(TrayMenu, StatusLinesAndUnknownIdsDoNothing) {
    testing::TestApp app;
    app.start(with_web_base("https://web.test"));
    // Ids match exactly: the status lines, an empty id and a differently cased Quit all do
    // nothing.
    for (const char* id : {"session", "link", "", "Quit"}) on_tray_menu(app.app, id);
    EXPECT_TRUE(app.shell.window_calls().empty());
    EXPECT_TRUE(app.opener.urls().empty());
    EXPECT_FALSE(app.shell.exit_code);
    EXPECT_FALSE(app.app.state->lock()->window_shown);
}

TEST(BuildTray, BuildsTheIconAndTheMenuInOrder) {
    testing::TestApp app;
    app.start();
    ASSERT_TRUE(build_tray(app.app).ok());
    ASSERT_NE(app.app.tray, nullptr);

    const MenuBarSpec& spec = *app.menu_bar.built_spec;
    EXPECT_EQ(spec.id, "zevra");
    EXPECT_EQ(spec.tooltip, "Zevra");
    // Compares data pointers, so it passes only when the spec refers to the same buffer
    // tray_icon_png returns.
    EXPECT_EQ(spec.icon_png.data(), tray_icon_png().data());
    const struct {
        const char* id;
        const char* text;
        bool enabled;
    } expected[] = {
        {"open", "Open Zevra", true},   {"", "", true},
        {"session", "No focus session", false}, {"link", "Not connected", false},
        {"", "", true},                 {"window", "Show window", true},
        {"quit", "Quit Zevra", true},
    };
    // Entries with an empty id and text are separators, whose enabled flag is not checked.
    ASSERT_EQ(spec.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < spec.entries.size(); ++i) {
        EXPECT_EQ(spec.entries[i].id, expected[i].id) << i;
        EXPECT_EQ(spec.entries[i].text, expected[i].text) << i;
        if (!spec.entries[i].is_separator()) {
            EXPECT_EQ(spec.entries[i].enabled, expected[i].enabled) << i;
        }
    }

    // Calling the spec's handler directly shows that clicks on the built menu reach the quit
    // handling.
    spec.on_click("quit");
    EXPECT_EQ(app.shell.exit_code, 0);
}

TEST(BuildTray, TheIconIsA36By36RgbaPng) {
    const auto png = tray_icon_png();
    // 33 bytes are the signature plus a whole IHDR chunk, so every index read below exists.
    ASSERT_GT(png.size(), 33u);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    // PNG stores its integers big-endian.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
               std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    EXPECT_EQ(be32(16), 36u);  // width
    EXPECT_EQ(be32(20), 36u);  // height
    EXPECT_EQ(png[24], 8);     // bits per channel
    EXPECT_EQ(png[25], 6);     // RGBA
}

TEST(BuildTray, AMenuBarFailureFailsTheBuild) {
    testing::TestApp app;
    app.start();
    // Setting failure makes the fake menu bar refuse, and its text must reach the caller
    // unchanged.
    app.menu_bar.failure = "the menu-bar icon could not be made";
    const auto built = build_tray(app.app);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), "the menu-bar icon could not be made");
    EXPECT_EQ(app.app.tray, nullptr);
}

}  // namespace
}  // namespace zevra
