// A reminder hand-over cut short by a sign-out or a sign-in: the account sync
// loop and the account commands as the app runs them, the module's bodies
// over a centre of the test's own, the local fake service, and the test
// notification server on the private bus answering every presence question
// slowly.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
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
#include "time_texts.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;
using Ids = std::set<std::string>;

// How long the server takes over each presence question, which every
// reminder scheduled ahead asks: slow, yet well within the module's 5 s.
constexpr auto slow_answer = 1s;
// The module's limit on one answer.
constexpr auto one_call_wait = 5s;
// Handed over one after the other, they take 40 slow answers.
constexpr int reminder_count = 40;

// The module as the app calls it, noting what the centre took and telling
// the test once two reminders are scheduled: the hand-over is under way.
class WatchedModule : public testing::CentreModule {
public:
    using CentreModule::CentreModule;
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        const std::int32_t code = CentreModule::add(id, title, body, url, when);
        std::lock_guard lock(mutex_);
        if (code == 0 && taken_.insert(id).second && taken_.size() == 2) under_way_.set_value();
        return code;
    }
    Ids taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    std::future<void> under_way() { return under_way_.get_future(); }

private:
    std::mutex mutex_;
    Ids taken_;
    std::promise<void> under_way_;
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
        std::chrono::steady_clock::duration took{};
        Ids taken_before;  // what the centre had taken when the change returned
        std::vector<std::string> pending_after;  // what was scheduled then
    };

    // Runs a full pass of the account sync loop and, once its hand-over is
    // under way, `change` on this thread. The pass has ended on return.
    Cut change_during_hand_over(const std::function<void()>& change) {
        AccountSync sync(app, system_sync_clock());
        sync.start();
        auto under_way = module.under_way();
        auto passing = std::async(std::launch::async, [&] { sync.pass(); });
        Cut cut;
        if (under_way.wait_for(60s) != std::future_status::ready) {
            ADD_FAILURE() << "the hand-over never began";
            return cut;
        }
        const auto started = std::chrono::steady_clock::now();
        change();
        cut.took = std::chrono::steady_clock::now() - started;
        cut.taken_before = module.taken();
        cut.pending_after = centre.pending_ids();
        passing.get();
        return cut;
    }

    AppData data() { return *app.state->lock(); }
    Ledger ledger_file() const {
        return nlohmann::json::parse(data_dir.read("reminders.json")).at("handled").get<Ledger>();
    }

    // The change waits for the one add in flight, and a sign-out asks the
    // centre once itself: two slow answers. Two module calls' waits more are
    // the margin for a busy machine under the sanitizers; the rest of the
    // hand-over would be some 35 answers.
    static constexpr auto longest_change = 2 * slow_answer + 2 * one_call_wait;

    testing::TestNotificationServer server;
    fake::FakeService service;
    testing::TempDir data_dir;
    testing::TestApp test;
    native::NotificationCenter centre{{}};
    WatchedModule module{centre};
    App app{Platform{test.shell, test.menu_bar, test.login_item, test.opener, test.keychain,
                     module}};
};

TEST_F(ReminderHandOver, ASignOutWaitsForOneAnswerAtMostAndLeavesNothingScheduled) {
    const Cut cut = change_during_hand_over([&] { sign_out(app); });

    EXPECT_LT(cut.took, longest_change);
    EXPECT_TRUE(cut.pending_after.empty());
    // The pass handed nothing over once the account had gone.
    EXPECT_EQ(module.taken(), cut.taken_before);
    EXPECT_TRUE(centre.pending_ids().empty());
    EXPECT_LT(cut.taken_before.size(), static_cast<std::size_t>(reminder_count));

    // What was handed over stays recorded, in memory as in the file.
    const AppData d = data();
    EXPECT_EQ(ids_of(d.handled), cut.taken_before);
    EXPECT_EQ(ledger_file(), d.handled);
    EXPECT_EQ(d.link, LinkState::signed_out);
    EXPECT_EQ(d.reminders_upcoming, 0u);
    EXPECT_FALSE(d.next_reminder);
}

TEST_F(ReminderHandOver, ASignInCompletingMeanwhileWaitsForOneAnswerAtMost) {
    const Credential newer{"token-new", User{"new@zevra.example", "New"}};
    const Cut cut = change_during_hand_over(
        [&] { EXPECT_TRUE(complete_sign_in(app, service.base_url(), newer, "").ok()); });

    EXPECT_LT(cut.took, longest_change);
    // The old account's pass handed nothing over once the new one came.
    EXPECT_EQ(module.taken(), cut.taken_before);
    EXPECT_EQ(Ids(cut.pending_after.begin(), cut.pending_after.end()), cut.taken_before);

    const AppData d = data();
    EXPECT_EQ(d.token, "token-new");
    EXPECT_EQ(d.settings.email, "new@zevra.example");
    EXPECT_EQ(ids_of(d.handled), cut.taken_before);
    EXPECT_EQ(ledger_file(), d.handled);
}

}  // namespace
}  // namespace zevra
