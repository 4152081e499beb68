/*
 * Tests refresh_tray and tray_tick against a fake menu-bar item that records every title and item
 * text it is sent, so each check reads that history. Each test starts the test app with some
 * AppData and builds the tray. It then changes the shared state under its lock and refreshes,
 * expecting to see appended only the texts that differ from what was last sent.
 */
#include "tray/refresh_tray.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_platform.h"
#include "time_texts.h"
#include "tray/build_tray.h"
#include "tray/tray_ticker.h"

namespace zevra {
namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;
using Titles = std::vector<std::string>;

// An RFC 3339 text of the system clock moved by `ms`, to the millisecond.
std::string timestamp_from_now(std::int64_t ms) {
    // Goes through Unix milliseconds of the system clock, so -2'500 gives a start two and a half
    // seconds before the refresh reads the time.
    return testing::time_text_at_millis(unix_millis(instant_now()) + ms);
}

// A token plus a session is what the tray needs to show a session; clock_offset_ms moves the
// tray's idea of now, as the service-clock test uses.
AppData signed_in(Session session, std::int64_t clock_offset_ms = 0) {
    AppData data;
    data.token = "token";
    data.session = std::move(session);
    data.clock_offset_ms = clock_offset_ms;
    return data;
}

class RefreshTray : public ::testing::Test {
protected:
    // Returns the item the fake menu bar made last, so tests read exactly what the built tray
    // sends to it.
    testing::FakeMenuBarItem& built(AppData data = {}) {
        app.start(std::move(data));
        EXPECT_TRUE(build_tray(app.app).ok());
        return *app.menu_bar.last_item;
    }
    testing::TestApp app;
};

TEST_F(RefreshTray, DoesNothingBeforeTheMenuBarIsBuilt) {
    app.start();
    refresh_tray(app.app);
    EXPECT_EQ(app.app.tray, nullptr);
}

TEST_F(RefreshTray, SendsOnlyTheTextsThatChanged) {
    auto& item = built();

    refresh_tray(app.app);
    EXPECT_EQ(item.titles, Titles{});  // still no title: nothing to remove
    EXPECT_EQ(item.item_texts,
              (Texts{{"session", "No focus session"}, {"link", "Connecting\u2026"}}));

    // A second refresh with unchanged state sends nothing, so the count stays at two.
    refresh_tray(app.app);
    EXPECT_EQ(item.item_texts.size(), 2u);

    app.app.state->lock()->link = LinkState::connected;
    refresh_tray(app.app);
    EXPECT_EQ(item.titles, Titles{});
    EXPECT_EQ(item.item_texts.back(), (std::pair<std::string, std::string>{"link", "Connected"}));
    EXPECT_EQ(item.item_texts.size(), 3u);
}

TEST_F(RefreshTray, ShowsTheClockAndRemovesItWhenTheSessionEnds) {
    Session session;
    session.itemTitle = "Write";
    session.startedAt = timestamp_from_now(-2'500);
    session.planned = 25;
    auto& item = built(signed_in(session));

    refresh_tray(app.app);
    // 2.5 s into a 25-minute plan leaves 1'497.5 s, rounded up to 1'498 s, shown as 24:58.
    EXPECT_EQ(item.titles, Titles{"24:58"});
    EXPECT_EQ(item.item_texts.front(),
              (std::pair<std::string, std::string>{"session", "Write \u00B7 24:58 left"}));

    app.app.state->lock()->session->endedAt = timestamp_from_now(0);
    refresh_tray(app.app);
    // Ending the session clears the title by sending an empty one after the earlier title.
    EXPECT_EQ(item.titles, (Titles{"24:58", ""}));
    EXPECT_EQ(item.item_texts.back(),
              (std::pair<std::string, std::string>{"session", "No focus session"}));
}

TEST_F(RefreshTray, CountsDownOnTheServiceClock) {
    Session session;
    session.startedAt = timestamp_from_now(-2'500);
    session.planned = 25;
    auto& item = built(signed_in(session, 5'000));

    refresh_tray(app.app);
    // The 5 s offset puts now 7.5 s after the start: 1'492.5 s left rounds up to 1'493 s, that is
    // 24:53.
    EXPECT_EQ(item.titles, Titles{"24:53"});
}

TEST_F(RefreshTray, TickRefreshesOnlyWhileASessionIsStored) {
    AppData connected;
    connected.link = LinkState::connected;
    auto& item = built(std::move(connected));
    tray_tick(app.app);
    // Without a stored session the tick sends nothing, not even the link line.
    EXPECT_TRUE(item.item_texts.empty());

    Session session;
    session.startedAt = timestamp_from_now(0);
    app.app.state->lock()->session = session;  // signed out: shown as no session
    // With a session stored the tick refreshes, though without a token the line still reads as no
    // session.
    tray_tick(app.app);
    EXPECT_EQ(item.titles, Titles{});
    EXPECT_EQ(item.item_texts,
              (Texts{{"session", "No focus session"}, {"link", "Connected"}}));
}

}  // namespace
}  // namespace zevra
