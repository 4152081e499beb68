/*
 * Checks how build_state_view projects AppData into a StateView, how write_state_view serializes
 * that view as compact JSON, and how publish_state emits it as a "state" event through the fake
 * shell. signed_in_data builds a signed-in, connected baseline with a running session, and each
 * test changes only the fields under test. Publishing keeps the last view in AppState's last_view
 * and emits only when the view differs, but the menu bar is refreshed on each call. The last three
 * tests fix that bookkeeping under failed emits, racing threads and deferred delivery.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#include <string>

#include "fake_platform.h"
#include "lib/config.h"
#include "state/publish.h"
#include "state/state_view.h"
#include "state/time_text.h"
#include "tray/build_tray.h"

namespace zevra {
namespace {

Session running_session() {
    Session session;
    session.id = "s1";
    // The surrounding spaces and the newline are trimmed from the view's title.
    session.itemTitle = "  Write report \n";
    // The fraction .0019 s is cut to whole milliseconds, which gives started_at_ms 1740823200001
    // in the expected JSON.
    session.startedAt = "2025-03-01T10:00:00.0019Z";
    session.planned = 25;
    // A fractional pause passes through as a double.
    session.pausedMs = 1500.5;
    return session;
}

AppData signed_in_data() {
    AppData data;
    data.api_base = default_base_url;
    data.web_base = "https://zevra.example";
    data.token = "token";
    data.link = LinkState::connected;
    data.settings.email = "a@example.com";
    data.session = running_session();
    data.blocks = {{"Social", true}, {"News", false}};
    data.reminders_upcoming = 3;
    // The reminder time is already in Unix milliseconds and is written unchanged as at_ms.
    data.next_reminder = NextReminder{"Call", 1740823200000};
    return data;
}

std::string json_of(const StateView& view) {
    std::string out;
    write_state_view(view, out);
    return out;
}

// Fixes the full key order and a compact form with no spaces. Planned minutes print as 25.0,
// strings are JSON-escaped, and null marks absent optional values. server_note carries api_base
// because it differs from default_base_url.
TEST(StateView, WritesEveryKeyInOrderCompactly) {
    AppData data = signed_in_data();
    data.link_detail = "No connection.";
    data.clock_offset_ms = -2500;
    data.helper_state = HelperState::needs_repair;
    data.helper_action = HelperAction::repair;
    data.helper_issues = {{"Not \"running\"\n", Severity::degraded, HelperAction::install}};
    data.helper_notes = {"a/b"};
    data.helper_locked = {{"Work", "17:00"}};
    data.helper_version = "1.2";
    data.installer = true;
    data.notifications = NotificationPermission::allowed;
    data.autostart = true;
    data.api_base = "http://localhost:8000";

    EXPECT_EQ(
        json_of(build_state_view(data)),
        R"({"link":"connected","link_detail":"No connection.","notice":null,"email":"a@example.com",)"
        R"("session":{"title":"Write report","started_at_ms":1740823200001,"planned_min":25.0,)"
        R"("paused_ms":1500.5,"paused_at_ms":null},"clock_offset_ms":-2500,)"
        R"("blocks":[{"name":"Social","locked":true},{"name":"News","locked":false}],)"
        R"("helper":{"state":"needs_repair","issues":[{"severity":"degraded",)"
        R"("text":"Not \"running\"\n","remedy":"install"}],"notes":["a/b"],)"
        R"("locked":[{"name":"Work","until":"17:00"}],"version":"1.2","action":"repair"},)"
        R"("helper_busy":false,"helper_other_account":null,"installer":true,)"
        R"("notifications":"allowed","reminders_upcoming":3,)"
        R"("next_reminder":{"at_ms":1740823200000,"title":"Call"},"autostart":true,)"
        R"("version":"0.1.0","web_origin":"https://zevra.example",)"
        R"("server_note":"http://localhost:8000"})");
}

// Finite doubles take their shortest form, so 0.1 stays 0.1 and 1e300 prints as 1e+300. NaN and
// infinities become null because JSON cannot represent them.
TEST(StateView, DoublesAreShortestAndNonFiniteIsNull) {
    StateView view;
    // The positional fields are title, started_at_ms, planned_min, paused_ms and paused_at_ms, in
    // the same order as the JSON keys.
    view.session = SessionView{"t", 0, 0.1, std::numeric_limits<double>::quiet_NaN(), 5};
    std::string json = json_of(view);
    EXPECT_NE(json.find(R"("planned_min":0.1,"paused_ms":null,"paused_at_ms":5)"),
              std::string::npos);
    view.session->planned_min = 1e300;
    view.session->paused_ms = -INFINITY;
    json = json_of(view);
    EXPECT_NE(json.find(R"("planned_min":1e+300,"paused_ms":null)"), std::string::npos);
}

// Without a token, the email, session, blocks and reminders are dropped even though AppData still
// holds them.
TEST(StateView, WithoutATokenTheAccountPartsAreEmpty) {
    AppData data = signed_in_data();
    data.token.reset();
    data.link = LinkState::signed_out;
    const StateView view = build_state_view(data);
    EXPECT_EQ(view.email, std::nullopt);
    EXPECT_EQ(view.session, std::nullopt);
    EXPECT_TRUE(view.blocks.empty());
    EXPECT_EQ(view.reminders_upcoming, 0u);
    EXPECT_EQ(view.next_reminder, std::nullopt);

    data.link = LinkState::starting;  // the stored email shows while starting
    EXPECT_EQ(build_state_view(data).email, "a@example.com");
}

// A session is shown only while it has no end time and its start parses. A missing, empty or
// whitespace-only title falls back to Focus session.
TEST(StateView, SessionRules) {
    struct Case {
        const char* name;
        void (*change)(Session&);
        bool shown;
        const char* title;
    };
    const Case cases[] = {
        {"running", [](Session&) {}, true, "Write report"},
        {"ended", [](Session& s) { s.endedAt = "2025-03-01T11:00:00Z"; }, false, ""},
        {"unparsable start", [](Session& s) { s.startedAt = "yesterday"; }, false, ""},
        {"no title", [](Session& s) { s.itemTitle.reset(); }, true, "Focus session"},
        {"empty title", [](Session& s) { s.itemTitle = ""; }, true, "Focus session"},
        {"blank title", [](Session& s) { s.itemTitle = " \t "; }, true, "Focus session"},
    };
    for (const auto& c : cases) {
        AppData data = signed_in_data();
        // Each case edits a fresh copy of the baseline, so changes never leak between rows.
        c.change(*data.session);
        const auto view = build_state_view(data).session;
        EXPECT_EQ(view.has_value(), c.shown) << c.name;
        if (view) {
            EXPECT_EQ(view->title, c.title) << c.name;
        }
    }
}

TEST(StateView, PauseStartIsNullWhenAbsentOrUnparsable) {
    AppData data = signed_in_data();
    data.session->pausedAt = "2025-03-01T10:05:00Z";
    // 10:05Z is 300 s after 10:00Z, giving 1740823200000 + 300000 ms.
    EXPECT_EQ(build_state_view(data).session->paused_at_ms, 1740823500000);
    data.session->pausedAt = "soon";
    const auto view = build_state_view(data).session;
    EXPECT_EQ(view->paused_at_ms, std::nullopt);
    // An unreadable pause start nulls only paused_at_ms; the accumulated pause is kept.
    EXPECT_EQ(view->paused_ms, 1500.5);
}

// The other account is reported only when the helper is running or needs repair, a token is
// present, both emails are set and they differ. The comparison is case-sensitive, so B@x against
// b@x still reports b@x.
TEST(StateView, OtherHelperAccount) {
    struct Case {
        HelperState state;
        bool token;
        std::optional<std::string> email;
        std::optional<std::string> helper_email;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {HelperState::running, true, "a@x", "b@x", "b@x"},
        {HelperState::needs_repair, true, "a@x", "b@x", "b@x"},
        {HelperState::running, true, "b@x", "b@x", std::nullopt},
        {HelperState::running, true, "B@x", "b@x", "b@x"},
        {HelperState::not_installed, true, "a@x", "b@x", std::nullopt},
        {HelperState::checking, true, "a@x", "b@x", std::nullopt},
        {HelperState::running, false, "a@x", "b@x", std::nullopt},
        {HelperState::running, true, std::nullopt, "b@x", std::nullopt},
        {HelperState::running, true, "a@x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        AppData data = signed_in_data();
        data.helper_state = c.state;
        if (!c.token) data.token.reset();
        data.settings.email = c.email;
        data.settings.helper_email = c.helper_email;
        EXPECT_EQ(build_state_view(data).helper_other_account, c.expected)
            << to_text(c.state) << " token=" << c.token;
    }
}

// Any api_base whose text differs from default_base_url is shown verbatim. A scheme, case or host
// difference each counts.
TEST(StateView, ServerNoteOnlyForAnotherApiBase) {
    AppData data;
    data.api_base = default_base_url;
    EXPECT_EQ(build_state_view(data).server_note, std::nullopt);
    for (const char* other : {"http://zevra.example", "https://ZEVRA.example",
                              "https://api.zevra.example", "http://localhost:8000"}) {
        data.api_base = other;
        EXPECT_EQ(build_state_view(data).server_note, other);
    }
}

// The second, identical publish emits nothing. After the link changes, the emitted payload equals
// write_state_view of a freshly built view.
TEST(PublishState, EmitsOnlyWhenTheViewChanged) {
    testing::TestApp test;
    AppState& state = test.start(signed_in_data());
    publish_state(test.app);
    publish_state(test.app);
    ASSERT_EQ(test.shell.events().size(), 1u);
    EXPECT_EQ(test.shell.events()[0].first, "state");

    state.lock()->link = LinkState::not_connected;
    publish_state(test.app);
    const auto events = test.shell.events();
    ASSERT_EQ(events.size(), 2u);
    std::string expected;
    write_state_view(build_state_view(*state.lock()), expected);
    EXPECT_EQ(events[1].second, expected);
}

TEST(PublishState, RefreshesTheMenuBarEvenWhenNothingIsEmitted) {
    testing::TestApp test;
    AppData data = signed_in_data();
    data.session->startedAt = "2000-01-01T00:00:00Z";  // the clock counts on, the view stays
    data.session->planned = 0;
    test.start(std::move(data));
    ASSERT_TRUE(build_tray(test.app).ok());
    publish_state(test.app);
    const Instant first = instant_now();
    // Spins until the whole-second count has advanced by two. That guarantees at least one full
    // second has passed, so the elapsed time in the menu bar differs between the two publishes.
    while (instant_now().seconds < first.seconds + 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    publish_state(test.app);
    // Only the first publish emits, yet the fake menu-bar item has two titles recorded, so the
    // second publish still refreshed it.
    EXPECT_EQ(test.shell.events().size(), 1u);
    std::lock_guard lock(test.menu_bar.last_item->mutex);
    EXPECT_EQ(test.menu_bar.last_item->titles.size(), 2u);
}

// The view is recorded as sent even when the shell reports a failed emit, so the identical second
// publish does not retry.
TEST(PublishState, AFailedEmitStillCountsAsSent) {
    testing::TestApp test;
    test.shell.emit_succeeds = false;
    test.start(signed_in_data());
    publish_state(test.app);
    publish_state(test.app);
    EXPECT_EQ(test.shell.events().size(), 1u);
}

// Eight threads each set distinct offsets and publish 50 times. However they interleave, the last
// event delivered must match the view stored last.
TEST(PublishState, ConcurrentPublishersEndOnTheNewestView) {
    testing::TestApp test;
    AppState& state = test.start(signed_in_data());
    std::vector<std::jthread> publishers;
    for (int i = 0; i < 8; ++i) {
        publishers.emplace_back([&, i] {
            for (int j = 0; j < 50; ++j) {
                state.lock()->clock_offset_ms = i * 1000 + j;
                publish_state(test.app);
            }
        });
    }
    // Clearing the vector destroys the jthreads, which joins them before the check.
    publishers.clear();
    std::string newest;
    write_state_view(*state.lock()->last_view, newest);
    EXPECT_EQ(test.shell.events().back().second, newest);
}

TEST(PublishState, AQueuedOlderEmitNeverOvertakesTheNewestView) {
    testing::TestApp test;
    test.shell.queues_off_main = true;
    AppState& state = test.start(signed_in_data());
    // A worker publishes; its delivery waits for the main thread.
    std::jthread([&] {
        state.lock()->clock_offset_ms = 1;
        publish_state(test.app);
    }).join();
    // The main thread publishes a newer view, delivered at once, and only then
    // serves the worker's request.
    state.lock()->clock_offset_ms = 2;
    publish_state(test.app);
    // Running the worker's queued delivery last is the risky order, because it carries the older
    // offset-1 view.
    test.shell.run_queued();

    std::string newest;
    write_state_view(*state.lock()->last_view, newest);
    const auto events = test.shell.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().second, newest);
}

}  // namespace
}  // namespace zevra
