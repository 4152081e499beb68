/*
 * Tests the helper health judgement. classify_knock turns a KnockReport, made of a status read and
 * a knock outcome, into a verdict, and judge_helper turns the same report, the expected server and
 * the site domain into a HelperView with state, action, issues, notes, locked lines and version.
 * Every report is built by report_of and status_aged against one fixed instant, so status ages are
 * exact and the freshness limits can be probed to the second. Further tests cover expected_server,
 * the browser name table and how format_age rounds and picks its unit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "helper/knock/age_text.h"
#include "helper/knock/browser_table.h"
#include "helper/knock/health.h"
#include "util/os_error.h"
#include "time_texts.h"

namespace zevra {
namespace {

using namespace knock_outcome;
using testing::time_text_before;
using Kind = KnockVerdict::Kind;

// A fixed clock: time_text_before writes each status time relative to it, and report_of stamps
// every report with it, so an age of 120 is exactly 120 seconds.
constexpr Instant now{1'800'000'000, 0};
// No expected server, the value expected_server gives when there is no token, so tests using it
// never see the server-related issues.
const std::optional<std::string> no_server;
// Passed to judge_helper; it appears in the not-linked issue text as "started on zevra.example".
constexpr std::string_view domain = "zevra.example";

KnockReport report_of(StatusRead status, KnockOutcome outcome) {
    // Any outcome except NotKnocked counts as a knock, including NoSocket, where no socket was
    // found to knock on.
    const bool knocked = !std::holds_alternative<NotKnocked>(outcome);
    return KnockReport{std::move(status), std::move(outcome), now, knocked};
}

// A parsed status written `age` seconds ago, shaped by `change`.
template <class Change = void (*)(HelperStatus&)>
StatusRead status_aged(double age, Change change = [](HelperStatus&) {}) {
    HelperStatus status;
    // The time is set before `change` runs, so a case could still overwrite it.
    status.at = time_text_before(now, age);
    change(status);
    return status_read::Parsed{std::move(status)};
}

// The remedy defaults to repair because most issues ask for it; the install and none cases pass
// theirs explicitly.
HelperIssue broken(std::string text, HelperAction remedy = HelperAction::repair) {
    return {std::move(text), Severity::broken, remedy};
}
HelperIssue degraded(std::string text, HelperAction remedy = HelperAction::repair) {
    return {std::move(text), Severity::degraded, remedy};
}

TEST(JudgeHelper, EachVerdictGivesItsStateActionAndIssues) {
    // Taken from os_error_text so the expected texts match whatever wording the platform gives for
    // ECONNREFUSED.
    const std::string refused = os_error_text(ECONNREFUSED);
    struct Case {
        const char* name;
        KnockReport report;
        KnockVerdict verdict;
        HelperState state;
        HelperAction action;
        std::vector<HelperIssue> issues;
    };
    // The cases show a status 40 seconds old counting as alive even when the socket refused or was
    // not knocked, while one 120 seconds old does not. A 120 second status with no knock is only
    // "checking", with no action. An answer with a 120 second status is alive but broken, and its
    // text shows format_age(120) as "2m".
    const Case cases[] = {
        {"no helper", report_of(status_read::Missing{}, NoSocket{}), {Kind::NotInstalled, ""},
         HelperState::not_installed, HelperAction::install,
         {broken("Apps and other browsers are not blocked on this Mac.", HelperAction::install)}},
        {"status but no socket", report_of(status_read::Unparsable{"x"}, NoSocket{}),
         {Kind::NotRunning, ""}, HelperState::needs_repair, HelperAction::repair,
         {broken("The helper is installed but not running. Nothing is blocked outside Chrome.")}},
        {"old status, refused", report_of(status_aged(120), NotListening{refused}),
         {Kind::NotAnswering, refused}, HelperState::needs_repair, HelperAction::repair,
         {broken("The helper is not answering (" + refused + ").")}},
        {"bad reply", report_of(status_read::Missing{}, BadReply{}),
         {Kind::Unreachable, "it answered with something unreadable"}, HelperState::needs_repair,
         HelperAction::repair, {broken("Could not reach the helper: it answered with something unreadable.")}},
        {"knock failed", report_of(status_read::Missing{}, Failed{"the knock could not be sent"}),
         {Kind::Unreachable, "the knock could not be sent"}, HelperState::needs_repair,
         HelperAction::repair, {broken("Could not reach the helper: the knock could not be sent.")}},
        {"old status, not knocked", report_of(status_aged(120), NotKnocked{}), {Kind::Unchecked, ""},
         HelperState::checking, HelperAction::none, {}},
        {"fresh status, refused socket", report_of(status_aged(40), NotListening{refused}),
         {Kind::Alive, ""}, HelperState::running, HelperAction::repair, {}},
        {"fresh status, not knocked", report_of(status_aged(40), NotKnocked{}), {Kind::Alive, ""},
         HelperState::running, HelperAction::repair, {}},
        {"answered, old status", report_of(status_aged(120), Answered{}), {Kind::Alive, ""},
         HelperState::needs_repair, HelperAction::repair,
         {broken("The helper has not updated for 2m. It may be stuck.")}},
        {"answered, no status yet", report_of(status_read::Missing{}, Answered{}), {Kind::Alive, ""},
         HelperState::running, HelperAction::repair,
         {degraded("The helper is running but has not reported yet.", HelperAction::none)}},
        {"answered, unreadable status",
         report_of(status_read::Unreadable{"Permission denied (os error 13)"}, Answered{}),
         {Kind::Alive, ""}, HelperState::running, HelperAction::repair,
         {degraded("The helper's status cannot be read (Permission denied (os error 13)).")}},
        {"answered, unparsable status",
         report_of(status_read::Unparsable{"duplicate field `at`"}, Answered{}), {Kind::Alive, ""},
         HelperState::running, HelperAction::repair,
         {degraded("The helper's status did not parse (duplicate field `at`).")}},
    };
    for (const Case& c : cases) {
        // The verdict is checked on its own before judge_helper, which always gets no_server here,
        // so no server issue can appear.
        EXPECT_EQ(classify_knock(c.report), c.verdict) << c.name;
        const HelperView health = judge_helper(c.report, no_server, domain);
        EXPECT_EQ(health.state, c.state) << c.name;
        EXPECT_EQ(health.action, c.action) << c.name;
        EXPECT_EQ(health.issues, c.issues) << c.name;
    }
}

// Each case parses a status 10 seconds old with no knock, which is fresh enough to count as alive,
// so only the status fields decide the issues.
TEST(JudgeHelper, StatusChecksInTheirOrder) {
    const std::string server = "https://zevra.example/api/focus/";
    const std::string not_linked =
        "The helper is not linked to your account, so a focus session started on zevra.example "
        "does not reach it.";
    const std::string until_restart =
        "\u201cUntil restart\u201d locks cannot be checked yet. The helper has not reached the server.";
    const std::string signed_out =
        "The helper is signed out of your account. New blocklists will not reach this Mac.";
    const std::string other_server =
        "The helper is following another server, so blocklists from this account do not reach this Mac.";
    struct Case {
        const char* name;
        std::function<void(HelperStatus&)> change;
        std::optional<std::string> server;
        std::vector<HelperIssue> issues;
    };
    // Signed out needs online false plus "HTTP 401": it then hides the other-server and
    // until-restart issues. "HTTP 403" with online still true gives nothing. Other server needs an
    // error naming an address that is not `server`, and a known server to compare against. The
    // policy source must equal "this machine" exactly, case included.
    const Case cases[] = {
        {"nothing to report", [](HelperStatus&) {}, server, {}},
        {"test mode", [](HelperStatus& s) { s.enforcing = false; }, server,
         {broken("The helper is in test mode and is not blocking anything.")}},
        {"signed out beats other server and until restart",
         [](HelperStatus& s) {
             // Together with the 401, online false marks the helper as signed out.
             s.online = false;
             s.last_error = "GET http://elsewhere/: HTTP 401";
             s.boot_id_reported = false;
         },
         server, {broken(signed_out)}},
        {"403 needs online false",
         [](HelperStatus& s) { s.last_error = "HTTP 403"; }, server, {}},
        {"other server",
         [](HelperStatus& s) {
             s.online = false;
             s.last_error = "fetch http://other.example/api/focus/ failed";
         },
         server, {broken(other_server)}},
        {"error names our server",
         [&](HelperStatus& s) {
             // The error names our own server, so no other-server issue is raised.
             s.online = false;
             s.last_error = "fetch " + server + " failed";
         },
         server, {}},
        {"other server needs a sign-in",
         [](HelperStatus& s) {
             s.online = false;
             s.last_error = "fetch http://other.example/ failed";
         },
         std::nullopt, {}},
        {"not linked", [](HelperStatus& s) { s.policy_source = "this machine"; }, server,
         {degraded(not_linked)}},
        {"not linked is exact", [](HelperStatus& s) { s.policy_source = "This machine"; }, server, {}},
        {"until restart", [](HelperStatus& s) { s.boot_id_reported = false; }, server,
         {degraded(until_restart, HelperAction::none)}},
        {"another machine",
         [](HelperStatus& s) {
             // Different reported and served boot ids raise the another-machine issue.
             s.boot_id = "a";
             s.boot_id_served = "b";
         },
         server,
         {degraded("Another Mac's helper is reporting into this account. \u201cUntil restart\u201d "
                   "follows that Mac.",
                   HelperAction::none)}},
        {"all in order",
         [](HelperStatus& s) {
             // Several checks at once show the issues come out in a fixed order: test mode, not
             // linked, until restart, then each browser extension.
             s.enforcing = false;
             s.policy_source = "this machine";
             s.boot_id_reported = false;
             // Equal boot ids here, so the another-machine issue stays out.
             s.boot_id = "a";
             s.boot_id_served = "a";
             s.browsers = {"Google Chrome"};
         },
         server,
         {broken("The helper is in test mode and is not blocking anything."), degraded(not_linked),
          degraded(until_restart, HelperAction::none),
          degraded("The Zevra extension in Google Chrome has not reported.")}},
    };
    for (const Case& c : cases) {
        const HelperView health = judge_helper(report_of(status_aged(10, c.change), NotKnocked{}), c.server, domain);
        EXPECT_EQ(health.issues, c.issues) << c.name;
        // The state follows severity alone: needs_repair if any issue is broken, running
        // otherwise.
        const bool any_broken = std::ranges::any_of(health.issues, [](const HelperIssue& i) {
            return i.severity == Severity::broken;
        });
        EXPECT_EQ(health.state, any_broken ? HelperState::needs_repair : HelperState::running) << c.name;
    }
}

// Browsers are listed by name, but heartbeats are keyed by bundle id, so Brave's heartbeat is
// found under com.brave.Browser. A heartbeat 61 seconds old is reported as "1m ago" while one 59
// seconds old raises nothing. A time that does not parse counts as never reported. Names must
// match the table exactly, and each duplicate name raises its own issue.
TEST(JudgeHelper, ExtensionHeartbeats) {
    struct Case {
        const char* name;
        std::vector<std::string> browsers;
        std::map<std::string, std::string> heartbeats;
        bool locked;
        std::vector<HelperIssue> issues;
    };
    const Case cases[] = {
        {"no heartbeat", {"Google Chrome"}, {}, false,
         {degraded("The Zevra extension in Google Chrome has not reported.")}},
        {"no heartbeat, locked", {"Google Chrome"}, {}, true,
         {broken("The Zevra extension in Google Chrome has not reported. Google Chrome will be "
                 "closed while a locked blocklist is on.")}},
        {"61 s", {"Brave"}, {{"com.brave.Browser", time_text_before(now, 61)}}, false,
         {degraded("The Zevra extension in Brave stopped reporting 1m ago.")}},
        {"59 s", {"Brave"}, {{"com.brave.Browser", time_text_before(now, 59)}}, false, {}},
        {"unreadable heartbeat", {"Brave"}, {{"com.brave.Browser", "yesterday"}}, false,
         {degraded("The Zevra extension in Brave has not reported.")}},
        {"other families and unknown names", {"Safari", "Arc", "Netscape", "google chrome"}, {}, false, {}},
        {"duplicates count twice", {"Opera", "Opera"}, {}, false,
         {degraded("The Zevra extension in Opera has not reported."),
          degraded("The Zevra extension in Opera has not reported.")}},
    };
    for (const Case& c : cases) {
        const auto status = status_aged(10, [&](HelperStatus& s) {
            s.browsers = c.browsers;
            s.heartbeats = c.heartbeats;
            // One default HoldingLine is enough to count as locked, which turns the
            // missing-extension issue from degraded into broken.
            if (c.locked) s.holding = std::vector<HoldingLine>{{}};
        });
        EXPECT_EQ(judge_helper(report_of(status, NotKnocked{}), no_server, domain).issues, c.issues) << c.name;
    }
}

TEST(JudgeHelper, NotesLockedLinesAndVersion) {
    // Appended to a browser's name to form the closing note.
    const std::string closed = " cannot run the extension, so it is closed while a locked blocklist is on.";
    const std::string offline = "The helper is offline. The blocklists it last knew are still enforced.";
    const std::string stale = "The helper's blocklists are out of date. They are still enforced.";
    struct Case {
        const char* name;
        std::function<void(HelperStatus&)> change;
        std::vector<std::string> notes;
    };
    // Offline outranks stale, and neither signed out nor not linked leaves an offline note. With a
    // lock on, Safari and Arc get a closing note, while Netscape, which is not in the table, and
    // Brave, which reports, get none.
    const Case cases[] = {
        {"offline", [](HelperStatus& s) { s.online = false; }, {offline}},
        {"offline beats stale", [](HelperStatus& s) { s.online = false, s.stale = true; }, {offline}},
        {"stale", [](HelperStatus& s) { s.stale = true; }, {stale}},
        {"signed out: no offline note",
         [](HelperStatus& s) { s.online = false, s.last_error = "HTTP 401"; }, {}},
        {"not linked: no offline note",
         [](HelperStatus& s) { s.online = false, s.policy_source = "this machine"; }, {}},
        {"capital T: the offline note",
         [](HelperStatus& s) { s.online = false, s.policy_source = "This machine"; }, {offline}},
        {"locked: other browsers are closed",
         [](HelperStatus& s) {
             s.browsers = {"Safari", "Netscape", "Arc", "Brave"};
             s.heartbeats = std::map<std::string, std::string>{{"com.brave.Browser", time_text_before(now, 1)}};
             s.holding = std::vector<HoldingLine>{{}};
         },
         {"Safari" + closed, "Arc" + closed}},
        {"not locked: no closing notes",
         [](HelperStatus& s) {
             s.browsers = {"Safari"};
             // A present but empty holding list still counts as not locked.
             s.holding = std::vector<HoldingLine>{};
         },
         {}},
        {"notes copied without empty ones",
         [](HelperStatus& s) { s.notes = {"", "Restart pending.", ""}; }, {"Restart pending."}},
    };
    for (const Case& c : cases) {
        const auto status = status_aged(10, c.change);
        EXPECT_EQ(judge_helper(report_of(status, NotKnocked{}), no_server, domain).notes, c.notes) << c.name;
    }

    // Notes, locked lines and version come from a parsed status whatever the verdict.
    const auto status = status_aged(120, [](HelperStatus& s) {
        s.version = "4.2";
        s.online = false;
        // A line with no name is shown as "A blocklist" with empty text; a named line keeps its
        // name and text.
        s.holding = std::vector<HoldingLine>{{"1", std::nullopt, std::nullopt}, {"2", "Work", "restart"}};
    });
    // With the socket refusing and the status 120 seconds old, the notes, locked lines and version
    // still come from the parsed status.
    const HelperView refused =
        judge_helper(report_of(status, NotListening{"Connection refused (os error 111)"}), no_server, domain);
    EXPECT_EQ(refused.notes, std::vector<std::string>{offline});
    EXPECT_EQ(refused.locked, (std::vector<LockedLine>{{"A blocklist", ""}, {"Work", "restart"}}));
    EXPECT_EQ(refused.version, "4.2");

    // Unchecked gives no notes, though the locked lines are still filled in.
    const HelperView unchecked = judge_helper(report_of(status, NotKnocked{}), no_server, domain);
    EXPECT_TRUE(unchecked.notes.empty());
    EXPECT_EQ(unchecked.locked.size(), 2u);

    // Without a parsed status there is nothing to copy, so the version stays empty.
    const HelperView none = judge_helper(report_of(status_read::Missing{}, NoSocket{}), no_server, domain);
    EXPECT_TRUE(none.notes.empty() && none.locked.empty());
    EXPECT_FALSE(none.version);
}

TEST(ExpectedServer, FocusPathOfTheApiBaseWhileSignedIn) {
    // Trailing slashes are dropped before "/api/focus/" is added, and with no token there is no
    // expected server.
    EXPECT_EQ(expected_server("t", "https://zevra.example//"), "https://zevra.example/api/focus/");
    EXPECT_EQ(expected_server("t", "http://127.0.0.1:8000"), "http://127.0.0.1:8000/api/focus/");
    EXPECT_FALSE(expected_server(std::nullopt, "https://zevra.example"));
}

TEST(BrowserTable, NamesAreExactAndFamilyFollowsTheBundleId) {
    // Names must match exactly, so "brave" is not found, and the family tells Chromium browsers,
    // other known ones and names outside the table apart.
    EXPECT_EQ(browser_bundle_id("Microsoft Edge"), "com.microsoft.edgemac");
    EXPECT_EQ(browser_bundle_id("DuckDuckGo"), "com.duckduckgo.macos.browser");
    EXPECT_FALSE(browser_bundle_id("brave"));
    EXPECT_EQ(is_chromium_browser("Vivaldi"), BrowserFamily::chromium);
    EXPECT_EQ(is_chromium_browser("Arc"), BrowserFamily::other_known);
    EXPECT_EQ(is_chromium_browser("Lynx"), BrowserFamily::not_in_table);
}

TEST(FormatAge, RoundsThenPicksTheUnit) {
    // The seconds are rounded first, so 59.5 becomes 60 and reads "1m". Minutes are whole, so 119
    // reads "1m". From an hour up, minutes are shown only when nonzero: 3600 reads "1h" but 3660
    // reads "1h 1m". Negative and NaN inputs read "0s", and 1e300 is capped at the largest int64
    // number of seconds before it is split into hours and minutes.
    const std::pair<double, std::string> cases[] = {
        {0.4, "0s"},     {0.5, "1s"},       {59.4, "59s"},     {59.5, "1m"},
        {119, "1m"},     {3599, "59m"},     {3600, "1h"},      {3659, "1h"},
        {3660, "1h 1m"}, {5400, "1h 30m"},  {7199, "1h 59m"},  {-5, "0s"},
        {std::nan(""), "0s"},
        {1e300, std::to_string(std::numeric_limits<std::int64_t>::max() / 3600) + "h " +
                    std::to_string(std::numeric_limits<std::int64_t>::max() / 60 % 60) + "m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_age(seconds), text) << seconds;
}

}  // namespace
}  // namespace zevra
