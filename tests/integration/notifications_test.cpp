// The native notification module against a real session bus (run under
// dbus-run-session) and the test notification server.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "centre_module.h"
#include "manual_clock.h"
#include "link_opener.h"
#include "notification_center.h"
#include "notify_server/test_notification_server.h"
#include "pending_store.h"
#include "reminders/reminder_sync.h"
#include "temp_dir.h"
#include "time_texts.h"
#include "zevra_native.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;
using native::NotificationCenter;
using native::wall_clock_ms;
using testing::CentreModule;
using testing::ManualClock;
using testing::TempDir;
using testing::TestNotificationServer;
using Ids = std::vector<std::string>;

std::mutex opened_mutex;
std::vector<std::string> opened;

void record_opened(const char* url) {
    EXPECT_TRUE(g_main_context_is_owner(g_main_context_default()));  // on the main thread
    std::lock_guard lock(opened_mutex);
    opened.emplace_back(url);
}

std::vector<std::string> opened_links() {
    std::lock_guard lock(opened_mutex);
    return opened;
}

void forget_opened_links() {
    std::lock_guard lock(opened_mutex);
    opened.clear();
}

// Runs the main thread's context (where links are opened) until `done`.
bool run_main_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<std::string> pending_ids() {
    char* text = zevra_notify_pending();
    const std::string json = text;
    zevra_native_free(text);
    return nlohmann::json::parse(json).get<std::vector<std::string>>();
}

bool is_pending(const std::string& id) {
    const auto ids = pending_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

double unix_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t unix_second() { return wall_clock_ms() / 1000; }

// Runs first: no server has owned the name on this bus yet.
TEST(NativeNotifications, WithoutAServerThereIsNoCenter) {
    zevra_notify_setup();
    EXPECT_EQ(zevra_notify_status(), -1);
    EXPECT_EQ(zevra_notify_request(), -1);
    EXPECT_EQ(zevra_notify_add("none.1", "T", "", "", 0), -1);
    EXPECT_EQ(zevra_notify_add("none.2", "T", "", "", unix_now() + 60), -1);
    char* pending = zevra_notify_pending();
    EXPECT_STREQ(pending, "[]");
    zevra_native_free(pending);
    zevra_notify_cancel("[\"none.2\"]");
    zevra_native_free(nullptr);
}

class WithServer : public ::testing::Test {
protected:
    TestNotificationServer server;
};

TEST_F(WithServer, APresentServerCountsAsAuthorized) {
    EXPECT_EQ(zevra_notify_status(), 2);
    EXPECT_EQ(zevra_notify_request(), 2);
}

TEST_F(WithServer, PostsAtOnceWithTitleBodyAndLink) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(zevra_notify_add("now.1", "First", "Body text", "https://z.example/app", 0), 0);
    EXPECT_EQ(zevra_notify_add("now.2", "", "", "", -5), 0);
    EXPECT_EQ(zevra_notify_add("now.3", "Third", "", "", nan), 0);
    EXPECT_EQ(zevra_notify_add("now.4", "Fourth", "", "", unix_now() + 0.5), 0);

    const auto calls = server.calls();  // each add waited for the server's answer
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].summary, "First");
    EXPECT_EQ(calls[0].body, "Body text");
    EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open"}));
    EXPECT_EQ(calls[1].summary, "");
    EXPECT_EQ(calls[1].body, "");
    EXPECT_TRUE(calls[1].actions.empty());
    EXPECT_EQ(calls[2].summary, "Third");
    EXPECT_EQ(calls[3].summary, "Fourth");
    EXPECT_FALSE(is_pending("now.4"));
}

// The server can show the app's icon and group its notifications under the
// app's entry in the application list.
TEST_F(WithServer, NotificationsCarryTheAppsIdentity) {
    const struct {
        std::string app_icon;
    } cases[] = {{"app.zevra.desktop"}, {"/opt/zevra/build/app_icons/128.png"}, {""}};
    for (const auto& c : cases) {
        native::CenterOptions options;
        options.app_icon = c.app_icon;
        NotificationCenter center(options);
        const std::string title = "Identity " + c.app_icon;
        EXPECT_EQ(center.post({"identity", title, "", ""}), 0);
        const auto call = server.wait_for_call(title, 5s);
        ASSERT_TRUE(call.has_value()) << c.app_icon;
        EXPECT_EQ(call->app_name, "Zevra");
        EXPECT_EQ(call->app_icon, c.app_icon);
        EXPECT_EQ(call->desktop_entry, "app.zevra.desktop");
    }
    // Through the C interface, the module's centre too.
    EXPECT_EQ(zevra_notify_add("identity.c", "Identity C", "", "", 0), 0);
    const auto call = server.wait_for_call("Identity C", 5s);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->desktop_entry, "app.zevra.desktop");
}

TEST_F(WithServer, ARefusedNotificationGivesTheErrorsCode) {
    const struct {
        const char* error_name;
        std::int32_t code;
    } cases[] = {
        {"org.freedesktop.DBus.Error.Failed", 1},  // code 0 reads as 1
        {"org.freedesktop.DBus.Error.AccessDenied", G_DBUS_ERROR_ACCESS_DENIED},
        {"org.example.Error.Unknown", G_IO_ERROR_DBUS_ERROR},
    };
    for (const auto& c : cases) {
        const std::string summary = std::string("refuse:") + c.error_name;
        EXPECT_EQ(zevra_notify_add("refused", summary.c_str(), "", "", 0), c.code) << c.error_name;
    }
    EXPECT_TRUE(server.calls().empty());
}

TEST_F(WithServer, KeepsAFutureRequestUntilItsSecond) {
    // A minute ahead, so the module schedules it however slowly the test runs;
    // the centre's clock stands a tenth of a second before that second.
    const double when = unix_now() + 60.7;
    const auto second = static_cast<std::int64_t>(std::floor(when));
    ManualClock clock(second * 1000 - 100);
    NotificationCenter centre({.clock_ms = clock.reader()});
    CentreModule module(centre);

    EXPECT_EQ(module.add("later.1", "Later", "b", "", when), 0);
    EXPECT_EQ(module.pending_ids(), Ids{"later.1"});
    // Never before its second: the centre has looked at its clock again
    // since (its timer fired) and still holds the request.
    const int reads = clock.reads();
    ASSERT_TRUE(run_main_until([&] { return clock.reads() >= reads + 3; }, 10s));
    EXPECT_EQ(module.pending_ids(), Ids{"later.1"});
    EXPECT_TRUE(server.calls().empty());

    clock.set(second * 1000);
    const auto call = server.wait_for_call("Later", 10s);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->body, "b");
    // Pending until the server has answered that it took it.
    EXPECT_TRUE(run_main_until([&] { return module.pending_ids().empty(); }, 10s));
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST_F(WithServer, KeepsARequestForTheFarFuture) {
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(zevra_notify_add("far.1", "Far", "", "", 1e300), 0);
    EXPECT_EQ(zevra_notify_add("far.2", "Farther", "", "", infinity), 0);
    EXPECT_EQ(pending_ids(), (std::vector<std::string>{"far.1", "far.2"}));
    zevra_notify_cancel("[\"far.1\",\"far.2\"]");
    EXPECT_TRUE(server.calls().empty());
}

TEST_F(WithServer, CancelsOnlyWithAListOfIds) {
    const double when = unix_now() + 3600;  // kept however slowly the test runs
    ASSERT_EQ(zevra_notify_add("keep.a", "A", "", "", when), 0);
    ASSERT_EQ(zevra_notify_add("keep.b", "B", "", "", when), 0);
    for (const char* ignored : {"[]", "not json", "[1]", "{\"ids\":[\"keep.a\"]}",
                                "[\"keep.a\",2]", "\"keep.a\""}) {
        zevra_notify_cancel(ignored);
        EXPECT_EQ(pending_ids(), (std::vector<std::string>{"keep.a", "keep.b"})) << ignored;
    }
    zevra_notify_cancel(nullptr);
    zevra_notify_cancel("[\"keep.a\", \"unknown\"]");
    EXPECT_EQ(pending_ids(), std::vector<std::string>{"keep.b"});
    zevra_notify_cancel("[\"keep.b\"]");
    EXPECT_TRUE(pending_ids().empty());
}

TEST_F(WithServer, AServerThatDoesNotAnswerInTime) {
    ASSERT_EQ(zevra_notify_add("silent.kept", "Kept", "", "", unix_now() + 3600), 0);
    server.set_silent(true);

    // Each question waits out its 5 s limit, so they are asked side by side.
    auto status = std::async(std::launch::async, zevra_notify_status);
    auto request = std::async(std::launch::async, zevra_notify_request);
    auto scheduled = std::async(std::launch::async, [] {
        return zevra_notify_add("silent.later", "Later", "", "", unix_now() + 60);
    });
    auto at_once = std::async(std::launch::async,
                              [] { return zevra_notify_add("silent.now", "Now", "", "", 0); });
    // Listing and withdrawing the kept requests ask the server nothing, so
    // both work while it is silent.
    EXPECT_EQ(pending_ids(), Ids{"silent.kept"});
    zevra_notify_cancel("[\"silent.kept\"]");
    EXPECT_TRUE(pending_ids().empty());

    EXPECT_EQ(status.get(), 0);   // not determined
    EXPECT_EQ(request.get(), 0);
    EXPECT_EQ(scheduled.get(), -2);
    EXPECT_EQ(at_once.get(), -2);

    server.set_silent(false);  // the late answers reach nobody
    EXPECT_EQ(zevra_notify_status(), 2);
    EXPECT_TRUE(pending_ids().empty());  // the kept one withdrawn, the refused one never kept
}

TEST_F(WithServer, ADefaultActionOpensOnlyWebLinks) {
    zevra::native::set_link_opener(record_opened);
    forget_opened_links();
    ASSERT_EQ(zevra_notify_add("link.mail", "Mail", "", "mailto:a@z.example", 0), 0);
    ASSERT_EQ(zevra_notify_add("link.web", "Web", "", "HTTPS://z.example/app?open=task:a", 0), 0);
    const auto mail = server.wait_for_call("Mail", 1s);
    const auto web = server.wait_for_call("Web", 1s);
    ASSERT_TRUE(mail && web);

    server.invoke_action(web->server_id, "dismiss");
    server.invoke_action(mail->server_id, "default");
    server.invoke_action(web->server_id, "default");

    // Clicks are handled in order, so a wrongly opened link would come first.
    EXPECT_TRUE(run_main_until([] { return !opened_links().empty(); }, 10s));
    EXPECT_EQ(opened_links(), std::vector<std::string>{"HTTPS://z.example/app?open=task:a"});
    zevra::native::set_link_opener(nullptr);
}

// A clock that always reads `ms`.
std::function<std::int64_t()> clock_at(std::int64_t ms) {
    return [ms] { return ms; };
}

// A centre that retries a failed post after these (short) waits.
native::CenterOptions retrying_after(std::vector<std::chrono::milliseconds> waits) {
    native::CenterOptions options;
    options.retry_waits = std::move(waits);
    return options;
}

TEST_F(WithServer, ScheduledRequestsOutliveTheApp) {
    TempDir data;
    const auto store = data / native::pending_store_name;
    const std::int64_t now = unix_second();
    const std::int64_t five_hours_later_ms = (now + 5 * 3600) * 1000;
    {
        NotificationCenter first({.store = store, .clock_ms = clock_at(now * 1000)});
        first.schedule({"stale", "Stale", "", ""}, now + 60);
        first.schedule({"due", "Due", "Body", "https://z.example/due"}, now + 3 * 3600);
        first.schedule({"later", "Later", "", ""}, now + 10 * 3600);
    }  // the app quits with all three still to come
    EXPECT_TRUE(server.calls().empty());

    auto second = std::make_unique<NotificationCenter>(
        native::CenterOptions{.store = store, .clock_ms = clock_at(five_hours_later_ms)});
    // Two hours overdue: shown at once. Five hours overdue: too late, dropped.
    const auto due = server.wait_for_call("Due", 5s);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->body, "Body");
    EXPECT_TRUE(run_main_until([&] { return second->pending_ids() == Ids{"later"}; }, 5s));
    EXPECT_EQ(server.calls().size(), 1u);

    second->cancel({"later"});
    EXPECT_TRUE(second->pending_ids().empty());
    second.reset();
    NotificationCenter third({.store = store, .clock_ms = clock_at(five_hours_later_ms)});
    EXPECT_TRUE(third.pending_ids().empty());  // the withdrawal was kept too
}

TEST(ServerRestart, APostThatFailsAtItsSecondIsRetried) {
    auto server = std::make_unique<TestNotificationServer>();
    const std::int64_t second = unix_second() + 2;
    ManualClock clock(second * 1000 - 100);
    std::atomic<int> retries = 0;
    NotificationCenter center({.clock_ms = clock.reader(),
                               .retry_waits = {250ms, 250ms},
                               .on_retry = [&](const std::string&) { ++retries; }});
    center.schedule({"retried", "Retried", "", ""}, second);

    server.reset();  // gone when the second comes
    clock.set(second * 1000);
    ASSERT_TRUE(run_main_until([&] { return retries > 0; }, 10s));
    EXPECT_EQ(center.pending_ids(), Ids{"retried"});  // still kept while it is retried

    server = std::make_unique<TestNotificationServer>();  // back before the retry
    clock.advance(250ms);
    EXPECT_TRUE(server->wait_for_call("Retried", 10s));
    EXPECT_TRUE(run_main_until([&] { return center.pending_ids().empty(); }, 10s));
    EXPECT_EQ(retries.load(), 1);
}

TEST(ServerRestart, AReminderRetriedWhileTheServerWasAwayIsShownOnce) {
    TempDir data;
    const std::int64_t second = unix_second() - 5;  // the reminder's second has just passed
    // The centre's clock stands still, so its retry comes only when the test
    // moves the clock on.
    ManualClock clock(second * 1000);
    std::atomic<int> retries = 0;
    NotificationCenter centre({.clock_ms = clock.reader(),
                               .retry_waits = {1s, 1s, 1s},
                               .on_retry = [&](const std::string&) { ++retries; }});
    CentreModule module(centre);

    Item item;
    item.id = "standup";
    item.title = "Stand-up";
    item.reminders = {testing::time_text_at_millis(second * 1000)};
    const std::string id = "zevra.reminder:standup:" + std::to_string(second);
    // An earlier sync scheduled it and marked it; then the server went away
    // before its second, so the post at the second finds no server.
    centre.schedule({id, "Stand-up", "Reminder", "https://z.example/app?open=task:standup"},
                    second);
    ASSERT_TRUE(run_main_until([&] { return retries > 0; }, 10s));

    // The server is back, the permission reads "allowed" and a full sync runs
    // before the retry.
    TestNotificationServer server;
    FairMutex account;
    const AccountHold hold = [&] { return std::unique_lock(account); };
    const auto sync = [&] {
        return reminder_sync_task(module, {{item}, data.path(), "https://z.example",
                                           {{id, second}}, true, false}, hold);
    };
    const auto result = sync();
    ASSERT_TRUE(result.plan);
    EXPECT_TRUE(result.plan->cancel.empty());
    EXPECT_TRUE(result.plan->due.empty());
    EXPECT_EQ(result.handled, (Ledger{{id, second}}));
    EXPECT_EQ(centre.pending_ids(), Ids{id});
    EXPECT_TRUE(server.calls().empty());

    clock.advance(1s);  // the retry's time
    const auto shown = server.wait_for_call("Stand-up", 10s);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(run_main_until([&] { return centre.pending_ids().empty(); }, 5s));
    EXPECT_EQ(retries.load(), 1);

    // The next sync neither withdraws nor delivers it again.
    const auto after = sync();
    ASSERT_TRUE(after.plan);
    EXPECT_TRUE(after.plan->due.empty());
    EXPECT_EQ(after.handled, (Ledger{{id, second}}));
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST(ServerRestart, ARequestGivenUpLeavesOneLine) {
    const struct {
        const char* name;
        bool server_up;
        const char* title;
    } cases[] = {
        {"no server comes back", false, "Lost"},
        {"the server refuses it (not retried)", true, "refuse:org.freedesktop.DBus.Error.Failed"},
    };
    for (const auto& c : cases) {
        std::optional<TestNotificationServer> server;
        if (c.server_up) server.emplace();
        NotificationCenter center(retrying_after({10ms, 10ms}));
        ::testing::internal::CaptureStderr();
        center.schedule({"given.up", c.title, "", ""}, unix_second() - 1);
        EXPECT_TRUE(run_main_until([&] { return center.pending_ids().empty(); }, 20s)) << c.name;
        const std::string lines = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(lines.starts_with("zevra: ")) << c.name << ": " << lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << c.name << ": " << lines;
    }
}

TEST(ServerRestart, AClickOpensOnlyALinkOfTheServerThatNumberedIt) {
    native::set_link_opener(record_opened);
    forget_opened_links();
    auto server = std::make_unique<TestNotificationServer>();
    ASSERT_EQ(zevra_notify_add("first", "First", "", "", 0), 0);
    ASSERT_EQ(zevra_notify_add("before", "Before", "", "https://z.example/before", 0), 0);
    const auto before = server->wait_for_call("Before", 1s);
    ASSERT_TRUE(before);

    server.reset();
    server = std::make_unique<TestNotificationServer>();  // numbers from 1 again
    ASSERT_EQ(zevra_notify_add("after", "After", "", "https://z.example/after", 0), 0);
    const auto after = server->wait_for_call("After", 1s);
    ASSERT_TRUE(after);
    ASSERT_NE(after->server_id, before->server_id);
    // Another program's notification, which the new server gave the number
    // Zevra's link had on the old one, then Zevra's own.
    server->invoke_action(before->server_id, "default");
    server->invoke_action(after->server_id, "default");

    // Clicks are handled in order, so a wrong link would be opened first.
    EXPECT_TRUE(run_main_until([] { return !opened_links().empty(); }, 5s));
    EXPECT_EQ(opened_links(), Ids{"https://z.example/after"});
    native::set_link_opener(nullptr);
}

}  // namespace
}  // namespace zevra
