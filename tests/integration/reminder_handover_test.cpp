// A reminder hand-over cut short by a sign-out or a sign-in: the account sync
// loop and the account commands as the app runs them, the module's bodies
// over a centre of the test's own, the local fake service, and the test
// notification server on the private bus answering every presence question
// slowly.
//
// Whether the change waits for one add at most is decided by what happened,
// not by how long it took nor by how the threads were scheduled: the
// hand-over is held inside an add (holding the account) until the change's
// thread is seen asleep waiting for the account. That thread is then frozen
// where it stands and the add let go, while any later add stays held. Unable
// to move, the change cannot take the account however the processors are
// shared, so the pass comes to rest in one of two states it cannot leave:
// asleep waiting for the account behind the change, or asking the next add of
// the module, the account given straight back to it. Only then is the change
// thawed and the rest let go; from the change's wait on, the old account's
// pass must add nothing more.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <limits>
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

// The module as the app calls it, noting every add asked of it. Each add is
// held, once the centre has taken it, until the test lets the adds up to its
// number go: the pass holds the account meanwhile. At first every add before
// the held one goes.
class WatchedModule : public testing::CentreModule {
public:
    using CentreModule::CentreModule;
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        const std::int32_t code = CentreModule::add(id, title, body, url, when);
        std::unique_lock lock(mutex_);
        asked_.emplace_back(id);
        const std::size_t number = asked_.size();
        let_go_.wait(lock, [&] { return number <= last_let_go_; });
        return code;
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Lets the adds up to number `last` go; later ones stay held.
    void let_go_up_to(std::size_t last) {
        {
            std::lock_guard lock(mutex_);
            last_let_go_ = last;
        }
        let_go_.notify_all();
    }
    void let_all_go() { let_go_up_to(std::numeric_limits<std::size_t>::max()); }

private:
    std::mutex mutex_;
    std::condition_variable let_go_;
    std::size_t last_let_go_ = held_add - 1;
    std::vector<std::string> asked_;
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

    void SetUp() override {
        if (!testing::system_calls_are_visible()) {
            GTEST_SKIP() << "/proc/self/task/<tid>/syscall cannot be read: the test tells "
                            "from it which thread waits for the account";
        }
    }

    // What an account change made during the hand-over saw.
    struct Cut {
        bool asked_for_account = false;          // seen waiting for the account
        bool pass_waited_behind = false;         // the pass then waited for the account in turn
        std::vector<std::string> asked_before;   // the adds asked until the change waited
        std::vector<std::string> pending_after;  // what was scheduled when it returned
    };

    // Runs a full pass of the account sync loop and, while the pass is held
    // in an add, `change` on a thread of its own. Once that thread waits for
    // the account, the add is let go with the change frozen, then the rest.
    // The pass has ended on return.
    Cut change_during_hand_over(const std::function<void()>& change) {
        AccountSync sync(app, system_sync_clock());
        sync.start();
        std::atomic<pid_t> passer = 0;
        auto passing = std::async(std::launch::async, [&] {
            passer = testing::this_thread_id();
            sync.pass();
        });
        Cut cut;
        if (comes_to([&] { return module.asked().size() == held_add; })) {
            std::atomic<pid_t> changer = 0;
            auto changing = std::async(std::launch::async, [&] {
                changer = testing::this_thread_id();
                change();
            });
            cut.asked_for_account = comes_to([&] { return waits_for_account(changer); });
            cut.asked_before = module.asked();
            if (cut.asked_for_account) cut.pass_waited_behind = pass_waits_behind(changer, passer);
            module.let_all_go();
            changing.get();
            cut.pending_after = centre.pending_ids();
        } else {
            ADD_FAILURE() << "the hand-over never began";
        }
        module.let_all_go();
        passing.get();
        return cut;
    }

    // With the change's thread frozen, lets the add in hand go and tells
    // where the pass comes to rest: asleep waiting for the account (true), or
    // asking the next add (false). The change is thawed on return.
    bool pass_waits_behind(pid_t change, pid_t pass) {
        bool waits = false;
        if (freezer.freeze(change) && comes_to([] { return testing::ThreadFreezer::frozen(); })) {
            module.let_go_up_to(held_add);
            const bool rests = comes_to([&] {
                waits = waits_for_account(pass);
                return waits || module.asked().size() > held_add;
            });
            if (!rests) ADD_FAILURE() << "the pass neither waited for the account nor added more";
        } else {
            ADD_FAILURE() << "the change's thread could not be frozen";
        }
        freezer.thaw();
        return waits;
    }

    // Whether the thread sleeps waiting for the account.
    bool waits_for_account(pid_t thread) const {
        const auto& account = app.state->account_change;
        return thread != 0 && testing::sleeps_on_futex_within(thread, &account, sizeof account);
    }

    // Whether `seen` comes to hold. The minute given is far beyond what any
    // state here takes to come: past it, the state never comes.
    static bool comes_to(const std::function<bool()>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (seen()) return true;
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
    testing::ThreadFreezer freezer;
    App app{Platform{test.shell, test.menu_bar, test.login_item, test.opener, test.keychain,
                     module}};
};

TEST_F(ReminderHandOver, ASignOutWaitsForTheAddInHandAndLeavesNothingScheduled) {
    const Cut cut = change_during_hand_over([&] { sign_out(app); });

    ASSERT_TRUE(cut.asked_for_account) << "the sign-out never waited for the account";
    // Once the sign-out waited, the pass let it in first and asked for nothing more.
    EXPECT_TRUE(cut.pass_waited_behind);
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
    // Once the new account waited, the old account's pass let it in first and
    // asked for nothing more.
    EXPECT_TRUE(cut.pass_waited_behind);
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
