// A reminder hand-over cut short by a sign-out or a sign-in: the account sync
// loop and the account commands as the app runs them, the module's bodies
// over a centre of the test's own, the local fake service, and the test
// notification server on the private bus answering every presence question
// slowly.
//
// Whether the change waits for one add at most is decided by what happened,
// not by how long it took: the hand-over is held inside an add (holding the
// account) until the change's thread is seen asleep waiting for the account,
// and from then on the old account's pass must add nothing more. The pass and
// the change share one processor, where the change runs only when the pass
// sleeps: when the pass lets the account go and asks for it again at once, a
// lock that does not let the waiting change in first gives it back to the
// pass, every time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/sign_in.h"
#include "account/sign_out.h"
#include "account/sync_loop.h"
#include "api/http_client.h"
#include "centre_module.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"
#include "notification_center.h"
#include "notify_server/test_notification_server.h"
#include "temp_dir.h"
#include "thread_control.h"
#include "time_texts.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;
using Ids = std::set<std::string>;

// How long the server takes over each presence question, which every
// reminder scheduled ahead asks: slow, yet well within the module's 5 s.
constexpr auto slow_answer = 1s;
// Handed over one after the other, they take 40 slow answers.
constexpr int reminder_count = 40;
// The add the hand-over is held in.
constexpr std::size_t held_add = 2;

// The module as the app calls it, noting every add asked of it. The add that
// makes the hand-over's second call is held, once the centre has taken it,
// until the test lets it go: the pass holds the account meanwhile.
class WatchedModule : public testing::CentreModule {
public:
    using CentreModule::CentreModule;
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        const std::int32_t code = CentreModule::add(id, title, body, url, when);
        std::unique_lock lock(mutex_);
        asked_.emplace_back(id);
        if (asked_.size() == held_add) {
            held_.set_value();
            let_go_.wait(lock, [&] { return released_; });
        }
        return code;
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    std::future<void> held() { return held_.get_future(); }
    void let_go() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        let_go_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable let_go_;
    bool released_ = false;
    std::vector<std::string> asked_;
    std::promise<void> held_;
};

// Items with one reminder each, an hour and more ahead.
std::string snapshot_with_future_reminders() {
    nlohmann::json items = nlohmann::json::object();
    const std::int64_t hour_ahead_ms = native::wall_clock_ms() + 3'600'000;
    for (int i = 0; i < reminder_count; ++i) {
        const std::string id = "item-" + std::to_string(i);
        items[id] = {{"id", id},
                     {"title", "Task " + std::to_string(i)},
                     {"reminders", {testing::time_text_at_millis(hour_ahead_ms + i * 60'000)}}};
    }
    return nlohmann::json{{"rev", 7}, {"items", items}}.dump();
}

Ids ids_of(const Ledger& ledger) {
    Ids ids;
    for (const auto& entry : ledger) ids.insert(entry.first);
    return ids;
}

class ReminderHandOver : public ::testing::Test {
protected:
    ReminderHandOver() {
        server.set_presence_delay(slow_answer);
        service.script("/api/snapshot/", {fake::ScriptedAnswer::Mode::answer, 200,
                                          snapshot_with_future_reminders()});
        AppData data;
        data.data_dir = data_dir.path();
        data.api_base = service.base_url();
        data.web_base = "https://zevra.example";
        data.http = std::make_shared<HttpClient>(2000ms, 60000ms);
        test.start(std::move(data));
        app.state = test.app.state;
        test.keychain.items[{bundle_id, service.base_url()}] = fake::demo_token;
    }

    // What an account change made during the hand-over saw.
    struct Cut {
        bool asked_for_account = false;  // seen waiting for the account
        std::vector<std::string> asked_before;  // the adds asked until then
        std::vector<std::string> pending_after;  // what was scheduled when it returned
    };

    // Runs a full pass of the account sync loop and, while the pass is held
    // in an add, `change` on a thread of its own. Once that thread waits for
    // the account, the add is let go. The pass has ended on return.
    Cut change_during_hand_over(const std::function<void()>& change) {
        AccountSync sync(app, system_sync_clock());
        sync.start();
        auto held = module.held();
        const int cpu = testing::first_allowed_cpu();
        auto passing = std::async(std::launch::async, [&] {
            testing::run_this_thread_on(cpu);
            sync.pass();
        });
        Cut cut;
        if (held.wait_for(60s) != std::future_status::ready) {
            ADD_FAILURE() << "the hand-over never began";
            module.let_go();
            passing.get();
            return cut;
        }
        std::atomic<pid_t> changer = 0;
        auto changing = std::async(std::launch::async, [&] {
            testing::run_this_thread_on(cpu);
            testing::run_this_thread_when_idle();
            changer = testing::this_thread_id();
            change();
        });
        cut.asked_for_account = waits_for_account(changer);
        cut.asked_before = module.asked();
        module.let_go();
        changing.get();
        cut.pending_after = centre.pending_ids();
        passing.get();
        return cut;
    }

    // Whether the thread comes to sleep waiting for the account (the pass
    // holds it, so it cannot take it).
    bool waits_for_account(const std::atomic<pid_t>& thread) {
        const auto& account = app.state->account_change;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (thread != 0 && testing::sleeps_on_futex_within(thread, &account, sizeof account)) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    AppData data() { return *app.state->lock(); }
    Ledger ledger_file() const {
        return nlohmann::json::parse(data_dir.read("reminders.json")).at("handled").get<Ledger>();
    }

    testing::TestNotificationServer server;
    fake::FakeService service;
    testing::TempDir data_dir;
    testing::TestApp test;
    native::NotificationCenter centre{{}};
    WatchedModule module{centre};
    App app{Platform{test.shell, test.menu_bar, test.login_item, test.opener, test.keychain,
                     module}};
};

TEST_F(ReminderHandOver, ASignOutWaitsForTheAddInHandAndLeavesNothingScheduled) {
    const Cut cut = change_during_hand_over([&] { sign_out(app); });

    ASSERT_TRUE(cut.asked_for_account) << "the sign-out never waited for the account";
    // Once the sign-out waited, the pass asked for nothing more.
    EXPECT_EQ(module.asked(), cut.asked_before);
    EXPECT_TRUE(cut.pending_after.empty());
    EXPECT_TRUE(centre.pending_ids().empty());

    // What was handed over stays recorded, in memory as in the file.
    const AppData d = data();
    EXPECT_EQ(ids_of(d.handled), Ids(cut.asked_before.begin(), cut.asked_before.end()));
    EXPECT_EQ(ledger_file(), d.handled);
    EXPECT_EQ(d.link, LinkState::signed_out);
    EXPECT_EQ(d.reminders_upcoming, 0u);
    EXPECT_FALSE(d.next_reminder);
}

TEST_F(ReminderHandOver, ASignInCompletingMeanwhileWaitsForTheAddInHand) {
    const Credential newer{"token-new", User{"new@zevra.example", "New"}};
    const Cut cut = change_during_hand_over(
        [&] { EXPECT_TRUE(complete_sign_in(app, service.base_url(), newer, "").ok()); });

    ASSERT_TRUE(cut.asked_for_account) << "the sign-in never waited for the account";
    // Once the new account waited, the old account's pass asked for nothing more.
    EXPECT_EQ(module.asked(), cut.asked_before);
    const Ids handed_over(cut.asked_before.begin(), cut.asked_before.end());
    EXPECT_EQ(Ids(cut.pending_after.begin(), cut.pending_after.end()), handed_over);

    const AppData d = data();
    EXPECT_EQ(d.token, "token-new");
    EXPECT_EQ(d.settings.email, "new@zevra.example");
    EXPECT_EQ(ids_of(d.handled), handed_over);
    EXPECT_EQ(ledger_file(), d.handled);
}

}  // namespace
}  // namespace zevra
