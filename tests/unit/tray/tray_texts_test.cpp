/*
 * Tests the text functions behind the tray: duration formatting, the offset-corrected clock, a
 * session's elapsed time, the menu-bar title and the session and link lines. All times come from
 * one fixed start, so after_start(ms) gives an instant exactly ms past it and each expected text
 * can be worked out by hand. AppData counts as signed in through its token. Removing the token,
 * removing the session or ending it yields the no-session texts.
 */
#include "tray/tray_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zevra {
namespace {

// A fixed start keeps every expected text independent of the real clock.
constexpr const char* start_text = "2026-03-01T10:00:00Z";

// Dereferenced without a check because start_text is a readable RFC 3339 time.
Instant start_instant() { return *parse_timestamp(start_text); }

// The instant `ms` milliseconds after the session's start.
Instant after_start(std::int64_t ms) { return corrected_now(start_instant(), ms); }

// planned is in minutes, as 25 giving 25:00 below shows; 0 means no plan, so the clock counts up.
Session session_titled(std::optional<std::string> title, double planned = 0) {
    Session session;
    session.id = "s1";
    session.itemTitle = std::move(title);
    session.startedAt = start_text;
    session.planned = planned;
    return session;
}

AppData signed_in_with(Session session) {
    AppData data;
    data.token = "token";
    data.session = std::move(session);
    return data;
}

// Any started second counts whole: 1 ms shows 0:01 and 59'001 ms shows 1:00, while negatives give
// 0:00. Hours appear only past 3'599 s, so 3'599'001 ms rounds up to 3'600 s, that is 1:00:00. The
// int64 maximum must format without overflowing while rounding.
TEST(DurationText, RoundsUpToWholeSecondsAndSwitchesToHoursAtAnHour) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {-5, "0:00"},
        {1, "0:01"},
        {59'001, "1:00"},
        {61'000, "1:01"},
        {545'000, "9:05"},
        {3'599'000, "59:59"},
        {3'599'001, "1:00:00"},
        {45'296'000, "12:34:56"},
        {std::numeric_limits<std::int64_t>::max(), "2562047788015:12:56"},
    };
    for (const auto& c : cases) EXPECT_EQ(duration_text(c.ms), c.text) << c.ms;
}

TEST(CorrectedNow, AddsTheOffsetAcrossSecondBoundaries) {
    // Instant holds seconds and nanoseconds; 10.999 s plus 5.002 s carries into the seconds,
    // giving 16 s and 1'000'000 ns.
    EXPECT_EQ(corrected_now({10, 999'000'000}, 5'002), (Instant{16, 1'000'000}));
    // A negative offset borrows a second: 10.000 s minus 1 ms is 9 s and 999'000'000 ns.
    EXPECT_EQ(corrected_now({10, 0}, -1), (Instant{9, 999'000'000}));
    // A zero offset keeps sub-millisecond nanoseconds untouched.
    EXPECT_EQ(corrected_now({10, 500}, 0), (Instant{10, 500}));
}

// Elapsed time runs from the start to the end, or to now when there is no readable end, less
// pausedMs and any open pause since pausedAt. For the open pause: 20 min, less 10 min paused so
// far, less 1 min of earlier pauses, gives 540 s. An unreadable start gives nullopt, and the
// result never goes below 0.
TEST(SessionElapsed, CountsWholeMillisecondsWithoutPauses) {
    const auto at = [](const char* text) { return *parse_timestamp(text); };
    const struct {
        const char* name;
        const char* started;
        std::optional<std::string> paused_at;
        double paused_ms;
        std::optional<std::string> ended;
        Instant now;
        std::optional<std::int64_t> elapsed;
    } cases[] = {
        {"running", start_text, {}, 0, {}, at("2026-03-01T10:01:01Z"), 61'000},
        {"earlier pauses left out", start_text, {}, 1'500.9, {}, at("2026-03-01T10:00:10Z"),
         8'500},
        {"open pause left out", start_text, "2026-03-01T10:10:00Z", 60'000, {},
         at("2026-03-01T10:20:00Z"), 540'000},
        {"ended: counted to its end", start_text, {}, 0, "2026-03-01T10:05:00Z",
         at("2026-03-01T12:00:00Z"), 300'000},
        {"unreadable end: counted to now", start_text, {}, 0, "soon", at("2026-03-01T10:00:02Z"),
         2'000},
        {"unreadable pause: no open pause", start_text, "later", 0, {},
         at("2026-03-01T10:00:02Z"), 2'000},
        {"sub-millisecond part dropped", "2026-03-01T10:00:00.0005Z", {}, 0, {},
         at("2026-03-01T10:00:01Z"), 999},
        {"clock behind the start", start_text, {}, 0, {}, at("2026-03-01T09:59:00Z"), 0},
        {"huge earlier pauses saturate to 0", start_text, {}, 1e300, {},
         at("2026-03-01T10:00:02Z"), 0},
        {"unreadable start", "not a time", {}, 0, {}, at("2026-03-01T10:00:02Z"), std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case starts from the same titled session and overwrites only its timing fields.
        Session session = session_titled("Write");
        session.startedAt = c.started;
        session.pausedAt = c.paused_at;
        session.pausedMs = c.paused_ms;
        session.endedAt = c.ended;
        EXPECT_EQ(session_elapsed_ms(session, c.now), c.elapsed) << c.name;
    }
}

// With a plan the title counts down rounding up, so 1 ms in still shows 25:00. At exactly the
// plan's end it shows +0:00, and overtime rounds up too, so 1 ms over shows +0:01. Without a plan
// both texts count up, and the line says neither left nor over.
TEST(TrayClock, CountsDownAPlanThenCountsTheOvertime) {
    const struct {
        double planned;
        std::int64_t elapsed_ms;
        const char* title;
        const char* line;
    } cases[] = {
        {25, 0, "25:00", "Write \u00B7 25:00 left"},
        {25, 1, "25:00", "Write \u00B7 25:00 left"},
        {25, 1'000, "24:59", "Write \u00B7 24:59 left"},
        {25, 1'500'000, "+0:00", "Write \u00B7 0:00 over"},
        {25, 1'500'001, "+0:01", "Write \u00B7 0:01 over"},
        {25, 1'501'001, "+0:02", "Write \u00B7 0:02 over"},
        {90, 0, "1:30:00", "Write \u00B7 1:30:00 left"},
        {0, 0, "0:00", "Write \u00B7 0:00"},
        {0, 61'000, "1:01", "Write \u00B7 1:01"},
    };
    for (const auto& c : cases) {
        const AppData data = signed_in_with(session_titled("Write", c.planned));
        EXPECT_EQ(tray_title(data, after_start(c.elapsed_ms)), c.title)
            << c.planned << " min at " << c.elapsed_ms;
        EXPECT_EQ(session_line(data, after_start(c.elapsed_ms)), c.line)
            << c.planned << " min at " << c.elapsed_ms;
    }
}

// A paused session shows Paused whatever its start. An unreadable start without a pause gives an
// empty title and a line ending after the separator. Ended, signed-out and sessionless data all
// read as no session.
TEST(TrayClock, PausedOrUnreadableOrGoneSessions) {
    Session paused = session_titled("Write", 25);
    paused.pausedAt = "2026-03-01T10:05:00Z";
    Session unreadable = session_titled("Write", 25);
    unreadable.startedAt = "yesterday";
    Session unreadable_paused = unreadable;
    unreadable_paused.pausedAt = "whenever";
    Session ended = session_titled("Write", 25);
    ended.endedAt = "2026-03-01T10:05:00Z";
    AppData signed_out = signed_in_with(session_titled("Write", 25));
    signed_out.token.reset();
    // A token but no session.
    AppData no_session;
    no_session.token = "token";

    const struct {
        const char* name;
        AppData data;
        const char* title;
        const char* line;
    } cases[] = {
        {"paused", signed_in_with(paused), "Paused", "Write \u00B7 paused"},
        {"unreadable start", signed_in_with(unreadable), "", "Write \u00B7 "},
        {"unreadable start, paused", signed_in_with(unreadable_paused), "Paused",
         "Write \u00B7 paused"},
        {"ended", signed_in_with(ended), "", "No focus session"},
        {"no token", signed_out, "", "No focus session"},
        {"no session", no_session, "", "No focus session"},
    };
    for (const auto& c : cases) {
        // One minute in, which matters only for cases that would show a clock.
        EXPECT_EQ(tray_title(c.data, after_start(60'000)), c.title) << c.name;
        EXPECT_EQ(session_line(c.data, after_start(60'000)), c.line) << c.name;
    }
}

// The cut counts characters, not bytes: 45 two-byte letters become 39 plus an ellipsis, just like
// 45 ASCII ones, while exactly 40 stay whole. Trimming removes tabs and ideographic spaces, and a
// blank or missing title falls back to Focus session.
TEST(TrayClock, SessionNameIsTrimmedAndCutAtFortyCharacters) {
    const std::string forty(40, 'a');
    const std::string forty_five(45, 'b');
    std::string accented;
    for (int i = 0; i < 45; ++i) accented += "\u00E9";
    std::string accented_cut;
    for (int i = 0; i < 39; ++i) accented_cut += "\u00E9";

    const struct {
        std::optional<std::string> title;
        std::string name;
    } cases[] = {
        {forty, forty},
        {forty_five, std::string(39, 'b') + "\u2026"},
        {accented, accented_cut + "\u2026"},
        {"  Write\t\u3000", "Write"},
        {"     ", "Focus session"},
        {std::nullopt, "Focus session"},
    };
    for (const auto& c : cases) {
        const AppData data = signed_in_with(session_titled(c.title));
        // With no plan and nothing elapsed, the line is the name followed by 0:00.
        EXPECT_EQ(session_line(data, after_start(0)), c.name + " \u00B7 0:00")
            << c.title.value_or("(none)");
    }
}

TEST(TrayClock, LinkLineByLinkState) {
    // Starting and connecting read alike, as do signed out and not connected.
    EXPECT_EQ(link_line(LinkState::starting), "Connecting\u2026");
    EXPECT_EQ(link_line(LinkState::connecting), "Connecting\u2026");
    EXPECT_EQ(link_line(LinkState::connected), "Connected");
    EXPECT_EQ(link_line(LinkState::signed_out), "Not connected");
    EXPECT_EQ(link_line(LinkState::not_connected), "Not connected");
}

}  // namespace
}  // namespace zevra
