/*
 * Tests for HelperWatcher against a temporary helper folder named by ZEVRA_FOCUS_VAR_DIR, with
 * ZEVRA_FOCUS_ROOT unset. Some tests also place a fake socket at hb.sock that answers each
 * request. Each test drives the watcher by calling pass() itself, then reads the AppData left in
 * state and the last event the fake shell published. The cases cover a missing helper, a running
 * helper, when a knock happens, a knock that throws, and status files that cannot be read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "fake_helper_socket.h"
#include "fake_platform.h"
#include "json_reader_cases.h"
#include "lib/watch_helper.h"
#include "scoped_env.h"
#include "time_texts.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::FakeHelperSocket;
using testing::time_text_before;

// The watcher against a helper directory of its own: real files, a real socket.
class WatchHelperTest : public ::testing::Test {
protected:
    // The test app is started once per test, before any watcher is built over it.
    WatchHelperTest() { test.start(); }

    // The app's watcher, its knock given a deadline the fake helper cannot
    // miss however long the machine keeps the fake's thread waiting.
    HelperWatcher make_watcher() {
        // The watcher's knock forwards the last knock time and the force flag unchanged, adding
        // only the one-minute deadline.
        return HelperWatcher(test.app, [](std::optional<Instant> last, bool force) {
            return knock_helper(last, force, std::chrono::minutes(1));
        });
    }
    AppData data() { return *test.app.state->lock(); }
    // Returns an empty string when nothing was published, so the find checks fail with a message
    // instead of reading past the end.
    std::string last_event() {
        const auto events = test.shell.events();
        return events.empty() ? "" : events.back().second;
    }
    // Version 1.4, stamped just before now, so the watcher reads the status as fresh.
    void write_fresh_status() {
        helper_dir.write("status.json",
                         R"({"version":"1.4","at":")" + time_text_before(instant_now(), 1) + R"("})");
    }

    testing::TempDir helper_dir;
    testing::ScopedEnv var_dir{"ZEVRA_FOCUS_VAR_DIR", helper_dir.path().native()};
    testing::ScopedEnv root{"ZEVRA_FOCUS_ROOT", std::nullopt};
    testing::TestApp test;
};

// With no status file and no socket, the state is not_installed, with one broken issue whose
// remedy is install. last_knock is still set, so the knock was attempted.
TEST_F(WatchHelperTest, NoHelperIsNotInstalledWithItsOneIssue) {
    make_watcher().pass();
    const AppData after = data();
    EXPECT_EQ(after.helper_state, HelperState::not_installed);
    EXPECT_TRUE(after.last_knock);
    EXPECT_NE(last_event().find(
                  R"("helper":{"state":"not_installed","issues":[{"severity":"broken",)"
                  R"("text":"Apps and other browsers are not blocked on this Mac.","remedy":"install"}],)"
                  R"("notes":[],"locked":[],"version":null,"action":"install"})"),
              std::string::npos)
        << last_event();
}

// The status supplies the version 1.4. A running helper with no issues offers repair as its
// action.
TEST_F(WatchHelperTest, FreshStatusAndAnsweringSocketIsRunning) {
    write_fresh_status();
    FakeHelperSocket helper(helper_dir / "hb.sock", FakeHelperSocket::Mode::answer, "{\"ok\":true}\n");
    make_watcher().pass();
    EXPECT_EQ(helper.requests().size(), 1u);  // the first pass always knocks
    EXPECT_NE(last_event().find(R"("helper":{"state":"running","issues":[],"notes":[],"locked":[],)"
                                R"("version":"1.4","action":"repair"})"),
              std::string::npos)
        << last_event();
}

// A knock a minute ago plus a fresh status means a pass spares the socket. Setting knock_now and
// then signalling helper_wake makes wait return at once. The next pass then knocks, clears
// knock_now and moves last_knock forward.
TEST_F(WatchHelperTest, AnInstallsEndKnocksAtOnceEvenWithAFreshStatus) {
    write_fresh_status();
    FakeHelperSocket helper(helper_dir / "hb.sock", FakeHelperSocket::Mode::answer, "{\"ok\":true}\n");
    const Instant a_minute_ago{instant_now().seconds - 60, 0};
    test.app.state->lock()->last_knock = a_minute_ago;
    HelperWatcher watcher = make_watcher();

    watcher.pass();  // fresh status, recent knock: the socket is spared
    EXPECT_TRUE(helper.requests().empty());
    EXPECT_EQ(data().last_knock, a_minute_ago);

    {
        auto locked = test.app.state->lock();
        locked->knock_now = true;  // as the end of an install leaves it
    }
    test.app.state->helper_wake.signal();
    watcher.wait();  // woken at once
    watcher.pass();
    EXPECT_EQ(helper.requests().size(), 1u);
    EXPECT_FALSE(data().knock_now);
    EXPECT_GT(data().last_knock, a_minute_ago);
    EXPECT_EQ(data().helper_state, HelperState::running);
}

// The knock throws, but the pass still completes: the notes already stored stay, last_knock stays
// unset, and the event still carries the old notes.
TEST_F(WatchHelperTest, AKnockThatBreaksDownChangesNothingButStillPublishes) {
    test.app.state->lock()->helper_notes = {"kept"};
    HelperWatcher watcher(test.app, [](std::optional<Instant>, bool) -> KnockReport {
        throw std::runtime_error("the knock broke down");
    });
    watcher.pass();
    EXPECT_EQ(data().helper_notes, std::vector<std::string>{"kept"});
    EXPECT_FALSE(data().last_knock);
    EXPECT_NE(last_event().find(R"("notes":["kept"])"), std::string::npos);
}

// Hostile status files in the helper folder: each pass reports what it found
// and the next pass reads the folder anew.
TEST_F(WatchHelperTest, APipeOrADeepStatusFileIsAnIssueAndTheWatcherGoesOn) {
    // The socket answers in every case, so only the status file decides the outcome.
    FakeHelperSocket helper(helper_dir / "hb.sock", FakeHelperSocket::Mode::answer, "{\"ok\":true}\n");
    const auto status_file = helper_dir / "status.json";
    struct Case {
        std::string what;
        std::function<void()> place;
        std::string issue;  // empty: none
    };
    // Nesting deeper than 128 levels fails at column 129 whether or not the arrays are ever
    // closed, so the depth is checked while reading, before the end of the input.
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(status_file.c_str(), 0600), 0); },
         "The helper's status cannot be read (not a regular file)."},
        {"400,000 levels", [&] { helper_dir.write("status.json", testing::nested_arrays(400'000)); },
         "The helper's status did not parse (syntax error at line 1, column 129: more than 128 "
         "levels of nested arrays and objects)."},
        {"400,000 levels, never closed",
         [&] { helper_dir.write("status.json", std::string(400'000, '[')); },
         "The helper's status did not parse (syntax error at line 1, column 129: more than 128 "
         "levels of nested arrays and objects)."},
        {"a fresh status", [&] { write_fresh_status(); }, ""},
    };
    // One watcher serves every case, so the final fresh case shows that earlier issues clear once
    // the status can be read again.
    HelperWatcher watcher(test.app);
    for (const Case& c : cases) {
        // The old file is removed first, because mkfifo fails on a path that already exists.
        std::filesystem::remove(status_file);
        c.place();
        watcher.pass();
        const AppData after = data();
        if (c.issue.empty()) {
            EXPECT_TRUE(after.helper_issues.empty()) << c.what;
            EXPECT_EQ(after.helper_state, HelperState::running) << c.what;
            continue;
        }
        ASSERT_EQ(after.helper_issues.size(), 1u) << c.what;
        EXPECT_EQ(after.helper_issues[0].text, c.issue) << c.what;
    }
}

}  // namespace
}  // namespace zevra
