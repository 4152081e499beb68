/*
 * Drives `AccountSync` one pass at a time against `FakeService`, using a `SteppedClock` whose
 * monotonic time only the test advances. The fixture starts with the demo token in the Keychain
 * and an old email. `start()` reads the token and publishes the link; each `pass()` asks for focus
 * state, and full passes go on to the account and then the snapshot. A signal on `account_wake`,
 * consumed by `wait()`, resets the pass counter so the next pass is full. Later tests race a
 * sign-in or sign-out against a pass using gated fakes, and the last ones call the pure helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/sign_in.h"
#include "account/sign_out.h"
#include "account/sync_loop.h"
#include "api/http_client.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"
#include "temp_dir.h"
#include "util/json_id_list.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;
using fake::ScriptedAnswer;

// Wall time is real, while monotonic time stays wherever the test sets it, so snapshot age moves
// only when a test adds to it.
class SteppedClock : public SyncClock {
public:
    Instant wall_now() const override { return instant_now(); }
    std::chrono::steady_clock::time_point monotonic_now() const override { return monotonic; }
    std::chrono::steady_clock::time_point monotonic{};
};

class AccountSyncTest : public ::testing::Test {
protected:
    AccountSyncTest() {
        AppData data;
        data.data_dir = data_dir.path();
        data.api_base = service.base_url();
        data.web_base = "https://zevra.example";
        data.http = std::make_shared<HttpClient>(2000ms, 60000ms);
        data.settings.email = "old@zevra.example";
        test.start(std::move(data));
        test.keychain.items[{bundle_id, service.base_url()}] = fake::demo_token;
        // Held in an optional so that a test can rebuild the sync with `emplace` after changing
        // the state.
        sync.emplace(test.app, clock);
    }

    AppState& state() { return *test.app.state; }
    AppData data() { return *state().lock(); }

    std::vector<std::string> paths() {
        std::vector<std::string> seen;
        for (const auto& request : service.requests()) seen.push_back(request.path);
        return seen;
    }
    // Counts requests to one path, across every pass so far.
    long count(const std::string& path) { return std::ranges::count(paths(), path); }

    void answer_focus(int status, std::string body) {
        answer("/api/focus/state/", status, std::move(body));
    }
    void answer(const std::string& path, int status, std::string body) {
        service.script(path,
                       ScriptedAnswer{ScriptedAnswer::Mode::answer, status, std::move(body), 0ms});
    }
    // A wake-up, so the pass that follows is a full one.
    void full_pass() {
        state().account_wake.signal();
        // Consumes the signal that was just raised, so the following `pass()` starts from a zeroed
        // counter.
        sync->wait(10s);
        sync->pass();
    }

    fake::FakeService service;
    testing::TempDir data_dir;
    testing::TestApp test;
    SteppedClock clock;
    std::optional<AccountSync> sync;
};

// `start()` publishes "connecting" without making a request. The first pass is full: it asks for
// focus state, the account and the snapshot, in that order, then hands the loaded items to the
// reminder sync.
TEST_F(AccountSyncTest, TokenAtStartConnectsThenFetchesEverythingInOrder) {
    sync->start();
    ASSERT_EQ(test.shell.events().size(), 1u);
    EXPECT_NE(test.shell.events()[0].second.find(R"("link":"connecting")"), std::string::npos);
    EXPECT_TRUE(paths().empty());

    sync->pass();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/focus/state/", "/api/auth/me/",
                                                 "/api/snapshot/"}));
    const AppData d = data();
    EXPECT_EQ(d.link, LinkState::connected);
    ASSERT_TRUE(d.session);
    EXPECT_EQ(d.session->itemTitle, "Write the quarterly report");
    EXPECT_EQ(d.blocks, (std::vector<BlockLine>{{"News sites", false}, {"Social media", true}}));
    EXPECT_EQ(d.settings.email, fake::demo_email);
    EXPECT_NE(data_dir.read("settings.json").find(fake::demo_email), std::string::npos);
    EXPECT_TRUE(d.snapshot_loaded);
    EXPECT_EQ(d.snapshot_rev, 7);
    EXPECT_EQ(d.items.size(), 2u);
    // The reminder hand-off ran with the loaded items.
    EXPECT_EQ(d.notifications, NotificationPermission::allowed);
    EXPECT_EQ(d.reminders_upcoming, 2u);
    ASSERT_TRUE(d.next_reminder);
    EXPECT_EQ(d.next_reminder->title, "Write the quarterly report");
    EXPECT_EQ(test.notifications.added.size(), 2u);
    // One pass leaves the counter at 1, which makes the next two passes focus-only.
    EXPECT_EQ(sync->pass_counter(), 1u);
}

TEST_F(AccountSyncTest, WithoutATokenNoRequestIsMade) {
    test.keychain.items.clear();
    sync->start();
    sync->pass();
    sync->pass();
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(data().link, LinkState::signed_out);
    EXPECT_EQ(sync->pass_counter(), 0u);
    ASSERT_EQ(test.shell.events().size(), 1u);
    EXPECT_NE(test.shell.events()[0].second.find(R"("link":"signed_out")"), std::string::npos);
}

TEST_F(AccountSyncTest, FullPassesAreTheFirstOfEveryThreeAndAfterAWakeUp) {
    sync->start();
    // Over seven passes focus is asked every time and the account on passes 1, 4 and 7. The
    // snapshot is asked once, since its rev matches and the stepped clock has not moved.
    for (int pass = 1; pass <= 7; ++pass) sync->pass();
    EXPECT_EQ(count("/api/focus/state/"), 7);
    EXPECT_EQ(count("/api/auth/me/"), 3);  // passes 1, 4 and 7
    EXPECT_EQ(count("/api/snapshot/"), 1);  // same rev, fetched moments ago

    // The wake-up resets the counter to 0, so the next pass asks for the account again.
    state().account_wake.signal();
    sync->wait(10s);
    EXPECT_EQ(sync->pass_counter(), 0u);
    sync->pass();
    EXPECT_EQ(count("/api/auth/me/"), 4);
}

TEST_F(AccountSyncTest, AChangedPermissionMakesThePassFull) {
    sync->start();
    sync->pass();
    // The fake reports a status code that the pass reads as denied; that change alone makes the
    // second pass full, even though it is not a first-of-three pass.
    test.notifications.status_code = 1;  // the user turned notifications off
    sync->pass();
    EXPECT_EQ(count("/api/auth/me/"), 2);
    EXPECT_EQ(data().notifications, NotificationPermission::denied);
}

TEST_F(AccountSyncTest, AnOldSnapshotIsFetchedAgain) {
    sync->start();
    sync->pass();
    // 899 s after the fetch the snapshot is still fresh; one more second makes it 900 s old, and
    // the next full pass fetches it again.
    clock.monotonic += 899s;
    state().account_wake.signal();
    sync->wait(10s);
    sync->pass();
    EXPECT_EQ(count("/api/snapshot/"), 1);
    clock.monotonic += 1s;
    state().account_wake.signal();
    sync->wait(10s);
    sync->pass();
    EXPECT_EQ(count("/api/snapshot/"), 2);
}

TEST_F(AccountSyncTest, AnEndedSessionShowsNone) {
    // A session with any `endedAt`, even the text "x", counts as ended, so none is shown while the
    // link stays connected.
    answer_focus(200, R"({"session":{"startedAt":"2025-03-01T10:00:00Z","endedAt":"x"}})");
    sync->start();
    sync->pass();
    EXPECT_EQ(data().link, LinkState::connected);
    EXPECT_FALSE(data().session);
}

TEST_F(AccountSyncTest, A401WithoutJsonOnlyMarksTheLink) {
    // A 401 with an empty body is treated as an unreachable server rather than a sign-out: the
    // token stays and the account step is skipped.
    answer_focus(401, "");
    sync->start();
    sync->pass();
    const AppData d = data();
    EXPECT_EQ(d.link, LinkState::not_connected);
    EXPECT_EQ(d.link_detail, "The server is not reachable right now.");
    EXPECT_EQ(d.token, fake::demo_token);
    EXPECT_EQ(count("/api/auth/me/"), 0);  // not connected: the account step waits
}

// A 401 with a JSON body forces a sign-out after one normal pass. The token, session, blocks and
// Keychain item go and a notice appears. The email, items, reminder count and scheduled
// notifications stay, `settings.json` is not rewritten, and one event is emitted.
TEST_F(AccountSyncTest, A401WithJsonSignsOutButKeepsSettingsItemsAndNotifications) {
    sync->start();
    sync->pass();
    const std::string settings_before = data_dir.read("settings.json");
    const std::size_t events_before = test.shell.events().size();

    answer_focus(401, R"({"detail":"Invalid token."})");
    state().account_wake.signal();
    sync->wait(10s);
    sync->pass();

    const AppData d = data();
    EXPECT_EQ(d.link, LinkState::signed_out);
    EXPECT_EQ(d.notice, "You were signed out. Sign in again.");
    EXPECT_FALSE(d.token);
    EXPECT_FALSE(d.link_detail);
    EXPECT_FALSE(d.session);
    EXPECT_TRUE(d.blocks.empty());
    EXPECT_EQ(d.settings.email, fake::demo_email);
    EXPECT_EQ(d.items.size(), 2u);
    EXPECT_TRUE(d.snapshot_loaded);
    EXPECT_EQ(d.reminders_upcoming, 2u);
    EXPECT_TRUE(test.keychain.items.empty());
    EXPECT_TRUE(test.notifications.cancelled.empty());
    EXPECT_EQ(data_dir.read("settings.json"), settings_before);
    EXPECT_EQ(count("/api/auth/me/"), 1);  // the pass ended at the sign-out
    EXPECT_EQ(test.shell.events().size(), events_before + 1);
}

TEST_F(AccountSyncTest, ALateAnswerAfterSignOutChangesNothing) {
    sync->start();
    // The answer waits until the sign-out has happened, however the threads run.
    service.script("/api/focus/state/",
                   ScriptedAnswer{.mode = ScriptedAnswer::Mode::answer,
                                  .status = 200,
                                  .body = R"({"session":{"startedAt":"2025-03-01T10:00:00Z"}})",
                                  .held = true});
    // The pass runs on its own thread because its focus request is held by the fake until
    // `release_held`.
    std::jthread pass([&] { sync->pass(); });
    while (count("/api/focus/state/") == 0) std::this_thread::sleep_for(5ms);
    {
        // The sign-out is done by hand under the lock while the request is in flight, so the
        // answer arrives for a token that is gone.
        auto locked = state().lock();
        locked->token.reset();
        locked->link = LinkState::signed_out;
    }
    const std::size_t events_before = test.shell.events().size();
    // The late answer must change nothing: there is no session, no event and no account request.
    service.release_held();
    pass.join();
    EXPECT_EQ(data().link, LinkState::signed_out);
    EXPECT_FALSE(data().session);
    EXPECT_EQ(test.shell.events().size(), events_before);
    EXPECT_EQ(count("/api/auth/me/"), 0);
}

TEST_F(AccountSyncTest, AccountRecordSetsOnlyANewEmailAndABooleanHour12) {
    struct Case {
        const char* me;
        const char* email;  // the settings' email afterwards
        bool saved;
        bool hour12;
    };
    // Only a non-empty email different from the stored one updates and saves the settings.
    // `hour12` becomes true only from a JSON boolean; a string "true", an array or a string in
    // place of preferences leave it false.
    const std::vector<Case> cases = {
        {R"({"email":"","rev":7,"preferences":{"hour12":true}})", "old@zevra.example", false, true},
        {R"({"email":"old@zevra.example","preferences":{"hour12":"true"}})", "old@zevra.example",
         false, false},
        {R"({"email":"new@zevra.example","preferences":[true]})", "new@zevra.example", true, false},
        {R"({"preferences":"hour12"})", "old@zevra.example", false, false},
    };
    sync->start();
    for (const auto& c : cases) {
        {
            auto locked = state().lock();
            locked->settings.email = "old@zevra.example";
            locked->hour12 = false;
        }
        // The file is removed each round so that its presence afterwards shows whether this pass
        // saved it.
        std::filesystem::remove(data_dir / "settings.json");
        answer("/api/auth/me/", 200, c.me);
        full_pass();
        const AppData d = data();
        EXPECT_EQ(d.settings.email, c.email) << c.me;
        EXPECT_EQ(std::filesystem::exists(data_dir / "settings.json"), c.saved) << c.me;
        EXPECT_EQ(d.hour12, c.hour12) << c.me;
    }
}

TEST_F(AccountSyncTest, A401WithJsonOnTheAccountStepSignsOutAndAsksNoMore) {
    for (const char* path : {"/api/auth/me/", "/api/snapshot/"}) {
        SCOPED_TRACE(path);
        test.keychain.items[{bundle_id, service.base_url()}] = fake::demo_token;
        {
            auto locked = state().lock();
            locked->token.reset();
            locked->link = LinkState::starting;
        }
        // The account path is unscripted so that in the snapshot round the account step gets the
        // fake's normal answer.
        service.unscript("/api/auth/me/");
        answer(path, 401, "{}");
        // A fresh sync starts from the starting link with no token in memory, so `start()` must
        // read the token from the Keychain again.
        sync.emplace(test.app, clock);
        sync->start();
        const auto requests_before = service.requests().size();
        sync->pass();

        const AppData d = data();
        EXPECT_EQ(d.link, LinkState::signed_out);
        EXPECT_EQ(d.notice, "You were signed out. Sign in again.");
        EXPECT_FALSE(d.token);
        EXPECT_TRUE(test.keychain.items.empty());
        // A 401 on the account step ends the pass after 2 requests (focus, account); on the
        // snapshot step it ends after 3 (focus, account, snapshot).
        EXPECT_EQ(service.requests().size() - requests_before,
                  std::string(path) == "/api/auth/me/" ? 2u : 3u);
        EXPECT_NE(test.shell.events().back().second.find(R"("link":"signed_out")"),
                  std::string::npos);
    }
}

TEST_F(AccountSyncTest, ASnapshotWithoutRemindersStillEnablesTheReminderSync) {
    // The snapshot's single entry has an empty reminders list, and no items are expected from it.
    answer("/api/snapshot/", 200, R"({"rev":7,"items":{"a":{"id":"x","reminders":[]}}})");
    {
        auto locked = state().lock();
        // Non-zero reminder values are preset so that their reset by the empty plan is visible.
        locked->reminders_upcoming = 5;
        locked->next_reminder = NextReminder{"Earlier", 1};
    }
    sync->start();
    sync->pass();
    const AppData d = data();
    EXPECT_TRUE(d.snapshot_loaded);
    EXPECT_TRUE(d.items.empty());
    // A plan came back (the job was enabled) and it has nothing upcoming.
    EXPECT_EQ(d.reminders_upcoming, 0u);
    EXPECT_FALSE(d.next_reminder);
}

TEST_F(AccountSyncTest, AMissingOrUnreadableServiceTimeKeepsTheClockOffset) {
    sync->start();
    // A missing, null or unparseable service time each leaves the preset offset of 1234 ms
    // untouched.
    for (const char* focus : {"{}", R"({"now":null})", R"({"now":"yesterday"})"}) {
        state().lock()->clock_offset_ms = 1234;
        answer_focus(200, focus);
        sync->pass();
        EXPECT_EQ(data().clock_offset_ms, 1234) << focus;
    }
}

// A notification centre that keeps what is scheduled ahead until it is
// withdrawn, and whose status question number `held_question` (counted from
// 1) waits until the test lets it go.
class SlowCentre : public testing::FakeNotifications {
public:
    std::int32_t status() override {
        // The counter is atomic because the pass thread and `start()` may both ask for the status.
        if (++questions == held_question) {
            entered.set_value();
            released.get_future().wait();
        }
        return FakeNotifications::status();
    }
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        std::lock_guard lock(kept_mutex);
        // Only adds with a positive time are recorded as scheduled ahead; the fake still records
        // every add.
        if (when > 0) kept.insert(id);
        return FakeNotifications::add(id, title, body, url, when);
    }
    char* pending() override {
        std::lock_guard lock(kept_mutex);
        // The pending list is returned as a malloc'd copy made by `strdup`.
        return strdup(nlohmann::json(kept).dump().c_str());
    }
    void cancel(const char* ids_json) override {
        std::lock_guard lock(kept_mutex);
        // A list that fails to parse withdraws nothing.
        if (const auto ids = parse_id_list(ids_json)) {
            for (const auto& id : *ids) kept.erase(id);
        }
    }
    std::set<std::string> scheduled() {
        std::lock_guard lock(kept_mutex);
        return kept;
    }

    std::atomic<int> questions = 0;
    int held_question = 0;
    std::promise<void> entered, released;

private:
    std::mutex kept_mutex;
    std::set<std::string> kept;
};

TEST_F(AccountSyncTest, ASignOutWhileTheReminderSyncWaitsLeavesNothingOfTheAccountScheduled) {
    SlowCentre centre;
    testing::TestApp& t = test;
    App app{Platform{t.shell, t.menu_bar, t.login_item, t.opener, t.keychain, centre}};
    app.state = t.app.state;
    AccountSync slow(app, clock);
    slow.start();  // asks the status once
    // The pass asks once for the permission, then the reminder sync asks.
    centre.held_question = centre.questions + 2;

    // The pass blocks on the held status question, while `sign_out` runs meanwhile and must finish
    // within 30 s without waiting for it.
    auto passing = std::async(std::launch::async, [&] { slow.pass(); });
    centre.entered.get_future().wait();
    auto signing_out = std::async(std::launch::async, [&] { sign_out(app); });
    const bool signed_out = signing_out.wait_for(30s) == std::future_status::ready;
    // The gate is opened only after the wait has been timed, and before the futures are joined, so
    // the test ends even when the sign-out hangs.
    centre.released.set_value();
    passing.get();
    signing_out.get();
    ASSERT_TRUE(signed_out) << "the sign-out waited for the status question";

    // After the resumed pass, nothing of the account remains scheduled or added, and no
    // `reminders.json` was written.
    EXPECT_TRUE(centre.scheduled().empty());
    EXPECT_TRUE(centre.added.empty());
    const AppData d = data();
    EXPECT_EQ(d.link, LinkState::signed_out);
    EXPECT_EQ(d.reminders_upcoming, 0u);
    EXPECT_FALSE(d.next_reminder);
    EXPECT_FALSE(std::filesystem::exists(data_dir / "reminders.json"));
}

TEST_F(AccountSyncTest, ASignInDuringTheForcedSignOutKeepsItsItemAndState) {
    testing::GatedKeychain keychain;
    keychain.items = test.keychain.items;
    testing::TestApp& t = test;
    App app{Platform{t.shell, t.menu_bar, t.login_item, t.opener, keychain, t.notifications}};
    app.state = t.app.state;
    AccountSync forced(app, clock);
    // `start()` reads the token from the gated Keychain; the 401 is scripted afterwards, so only
    // the pass meets it.
    forced.start();
    answer_focus(401, R"({"detail":"Invalid token."})");

    auto passing = std::async(std::launch::async, [&] { forced.pass(); });
    // The forced sign-out of the 401 pass is held here while it removes the old Keychain item.
    keychain.entered.get_future().wait();  // the old item is being removed
    const Credential credential{"token-new", User{"new@zevra.example", "New"}};
    auto signing_in = std::async(std::launch::async, [&] {
        return complete_sign_in(app, service.base_url(), credential, "");
    });
    // A sign-in that did not wait gets its chance to land inside the sign-out;
    // one that waits lands after it whatever this wait.
    (void)signing_in.wait_for(300ms);
    keychain.released.set_value();
    passing.get();
    ASSERT_TRUE(signing_in.get().ok());

    const AppData d = data();
    EXPECT_EQ(d.token, "token-new");
    EXPECT_EQ(d.link, LinkState::connected);
    // The sign-in clears the "signed out" notice, and its token, link, email and Keychain item all
    // survive the sign-out it raced with.
    EXPECT_FALSE(d.notice);
    EXPECT_EQ(d.settings.email, "new@zevra.example");
    EXPECT_EQ((keychain.items[{bundle_id, service.base_url()}]), "token-new");
}

TEST(ClockOffset, SmallDifferencesCountAsNone) {
    const Instant local{1'700'000'000, 500'000'000};
    // Builds a service time `ms` away from `local` and normalises nanos into 0 to 999,999,999. For
    // example, -1999 gives seconds -1 and nanos 500,000,000 - 999,000,000 = -499,000,000; the
    // carry makes that 501,000,000 with one more second off, which is 1.999 s behind.
    const auto offset = [&](std::int64_t ms) {
        Instant service = local;
        service.seconds += ms / 1000;
        service.nanos += static_cast<std::int32_t>(ms % 1000) * 1'000'000;
        if (service.nanos < 0) service.nanos += 1'000'000'000, --service.seconds;
        if (service.nanos >= 1'000'000'000) service.nanos -= 1'000'000'000, ++service.seconds;
        return clock_offset_ms(service, local);
    };
    // Differences under 2000 ms either way count as no offset, while 2000 ms and beyond are kept
    // whole.
    EXPECT_EQ(offset(1999), 0);
    EXPECT_EQ(offset(-1999), 0);
    EXPECT_EQ(offset(2000), 2000);
    EXPECT_EQ(offset(-2500), -2500);
    // A service 2 s and 999,999 ns ahead gives 2000, so the part below a millisecond is dropped.
    EXPECT_EQ(clock_offset_ms(Instant{local.seconds + 2, local.nanos + 999'999}, local), 2000);
}

TEST(BlocksInForce, SortedByLowerCaseNamesKeepingTheServiceOrderForTies) {
    FocusState focus;
    // Guard 4 has a blank name and becomes "Untitled blocklist". Guard 5, whose second flag is
    // false, is left out, as is guard 6, which has no held entry. Each kept line takes its guard's
    // first flag.
    focus.guards = {{"1", "beta"}, {"2", "Alpha"}, {"3", "alpha"}, {"4", "  "},
                    {"5", "off duty"}, {"6", "unknown"}};
    focus.held = {{"1", {false, true}}, {"2", {true, true}}, {"3", {false, true}},
                  {"4", {false, true}}, {"5", {true, false}}};
    // "Alpha" and "alpha" tie in lower case and keep the service order, guard 2 before guard 3.
    EXPECT_EQ(blocks_in_force(focus),
              (std::vector<BlockLine>{{"Alpha", true}, {"alpha", false}, {"beta", false},
                                      {"Untitled blocklist", false}}));
}

TEST(SnapshotIsFresh, OnlyALoadedSnapshotOfTheSameRevUnder900Seconds) {
    const std::chrono::steady_clock::time_point fetched{};
    // A snapshot counts as fresh only when it is loaded, its rev is known and equal, and its fetch
    // time is known and under 900 s old.
    EXPECT_TRUE(snapshot_is_fresh(true, 7, fetched, 7, fetched + 899s + 999ms));
    EXPECT_FALSE(snapshot_is_fresh(true, 7, fetched, 7, fetched + 900s));
    EXPECT_FALSE(snapshot_is_fresh(true, 6, fetched, 7, fetched));
    EXPECT_FALSE(snapshot_is_fresh(false, 7, fetched, 7, fetched));
    // An unknown rev is not fresh, even against a current rev of 0.
    EXPECT_FALSE(snapshot_is_fresh(true, std::nullopt, fetched, 0, fetched));
    EXPECT_FALSE(snapshot_is_fresh(true, 7, std::nullopt, 7, fetched));
}

}  // namespace
}  // namespace zevra
