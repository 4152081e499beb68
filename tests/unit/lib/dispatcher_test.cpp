// The command dispatcher with every platform interface faked.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "fake_platform.h"
#include "lib/end_tasks.h"
#include "lib/invoke_handler.h"
#include "lib/open_url.h"
#include "temp_dir.h"
#include "threads_cannot_start.h"

namespace zevra::testing {
namespace {

// Collects the one answer of a call, which a task may give on another thread.
class AnswerBox {
public:
    // The callback captures this, so the box must outlive any task that may still answer. Each
    // call adds to count_, and a later answer replaces an earlier one.
    CommandAnswer receiver() {
        return [this](Result<std::string> answer) {
            std::lock_guard lock(mutex_);
            ++count_;
            answer_ = std::move(answer);
            // Notifies while holding the lock; wait() checks count_ in its predicate, so an answer
            // given before wait() starts is not missed.
            arrived_.notify_all();
        };
    }
    Result<std::string> wait() {
        std::unique_lock lock(mutex_);
        // Gives up after ten seconds and records a test failure rather than hanging, then falls
        // back to a "no answer" failure.
        EXPECT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ > 0; }));
        return answer_.value_or(fail("no answer"));
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int count_ = 0;
    std::optional<Result<std::string>> answer_;
};

struct Dispatch {
    bool handled;
    Result<std::string> answer;
};

// An unhandled name returns at once with "unanswered", because no answer will ever arrive to wait
// for.
Dispatch dispatch(App& app, const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    AnswerBox box;
    const bool handled = invoke_handler(app, CommandCall{name, std::move(args), box.receiver()});
    if (!handled) return {false, fail("unanswered")};
    return {true, box.wait()};
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppData data;
        data.web_base = "https://web.test";
        // Each dispatcher test starts from a running app with this web base, from which the
        // open_page and open_zevra addresses are built.
        test.start(std::move(data));
    }
    AppData& data() { return *test.app.state->lock(); }  // single-threaded tests only

    // Starts a browser sign-in that answers into `box`; returns once it waits
    // for the browser.
    void start_browser_sign_in(AnswerBox& box) {
        // The opener's hook fulfils browser_opened, so the test learns when the sign-in task has
        // reached the browser. A promise can be fulfilled only once, so each test can start at
        // most one browser sign-in.
        test.opener.on_open = [this](const std::string&) { browser_opened.set_value(); };
        ASSERT_TRUE(invoke_handler(
            test.app, CommandCall{"sign_in_browser", nlohmann::json::object(), box.receiver()}));
        // Sixty seconds bounds the wait on the task's thread. Once the browser is opened, the task
        // is waiting and ready to be cancelled.
        ASSERT_EQ(browser_opened.get_future().wait_for(std::chrono::seconds(60)),
                  std::future_status::ready);
    }

    // Declared before test, so it is destroyed after it, while the opener hook that fulfils it
    // still lives inside test.
    std::promise<void> browser_opened;
    TestApp test;
};

TEST_F(DispatcherTest, OnlyExactNamesAreHandled) {
    // These names differ from real commands only in case or surrounding spaces, are empty, or are
    // no command at all. None may be handled.
    for (const char* name : {"Ready", "get_state ", " get_state", "GET_STATE", "", "helper"}) {
        AnswerBox box;
        EXPECT_FALSE(invoke_handler(test.app, CommandCall{name, nlohmann::json::object(),
                                                          box.receiver()}))
            << name;
        // An unhandled call must leave its receiver uncalled.
        EXPECT_EQ(box.count(), 0) << name;
    }
    EXPECT_TRUE(dispatch(test.app, "get_state").handled);
}

TEST_F(DispatcherTest, GetStateAnswersTheView) {
    const auto result = dispatch(test.app, "get_state");
    ASSERT_TRUE(result.answer.ok());
    const auto view = nlohmann::json::parse(*result.answer);
    // Nothing has signed in yet, so the view's link reads "starting".
    EXPECT_EQ(view.at("link"), "starting");
}

TEST_F(DispatcherTest, ArgumentErrorsNameCommandAndKeyAndStopTheBody) {
    struct Case {
        const char* command;
        nlohmann::json args;
        std::string expected;
    };
    // A null argument set is read as having no keys, so it gets the same missing-argument text as
    // an empty object.
    const Case cases[] = {
        {"ready", nlohmann::json::object(), "The command ready needs the argument \"hour12\"."},
        {"ready", {{"hour12", "yes"}},
         "The argument \"hour12\" of the command ready is not valid: expected a boolean, found "
         "string."},
        {"ready", nullptr, "The command ready needs the argument \"hour12\"."},
        {"open_page", {{"page", 3}},
         "The argument \"page\" of the command open_page is not valid: expected a string, found "
         "number."},
        {"set_autostart", {{"on", nullptr}},
         "The argument \"on\" of the command set_autostart is not valid: expected a boolean, "
         "found null."},
    };
    for (const Case& c : cases) {
        const auto result = dispatch(test.app, c.command, c.args);
        ASSERT_TRUE(result.handled);
        ASSERT_FALSE(result.answer.ok()) << c.command;
        EXPECT_EQ(result.answer.error(), c.expected);
    }
    // No body reached the shell or the opener: no window call, no URL and no event was recorded.
    EXPECT_TRUE(test.shell.window_calls().empty());
    EXPECT_TRUE(test.opener.urls().empty());
    EXPECT_TRUE(test.shell.events().empty());  // set_autostart did not publish
}

TEST_F(DispatcherTest, TaskCommandsCheckTheirArgumentsInTheTask) {
    // sign_in is handled even with an argument missing. Its arguments are checked inside the task,
    // and the failure comes back through the receiver.
    const auto result = dispatch(test.app, "sign_in", {{"email", "a@example.com"}});
    ASSERT_TRUE(result.handled);
    ASSERT_FALSE(result.answer.ok());
    EXPECT_EQ(result.answer.error(), "The command sign_in needs the argument \"password\".");
    EXPECT_TRUE(test.keychain.items.empty());  // the body never ran: no sign-in stored
    EXPECT_TRUE(test.shell.events().empty());
}

TEST_F(DispatcherTest, NotificationCommandsRunAsTasks) {
    test.notifications.status_code = -1;  // no notification center
    const auto allow = dispatch(test.app, "notifications_allow");
    ASSERT_TRUE(allow.handled);
    EXPECT_FALSE(allow.answer.ok());
    // The failed allow still stores the permission as unavailable.
    EXPECT_EQ(data().notifications, NotificationPermission::unavailable);
}

TEST_F(DispatcherTest, OpenPageOpensTheNamedPageOnly) {
    // Only four exact page names map to addresses. Case and trailing-space variants and unknown
    // names are still answered with null, but nothing is opened.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"reset", "https://web.test/app/reset"},
        {"signup", "https://web.test/app/signup"},
        {"download", "https://web.test/download"},
        {"notification_settings",
         "x-apple.systempreferences:com.apple.Notifications-Settings.extension"},
        {"RESET", std::nullopt},
        {"", std::nullopt},
        {"download ", std::nullopt},
        {"help", std::nullopt},
    };
    for (const auto& [page, expected] : cases) {
        // Uses a fresh app for each case, so the opener's list holds only that case's URLs.
        TestApp fresh;
        AppData data;
        data.web_base = "https://web.test";
        fresh.start(std::move(data));
        const auto result = dispatch(fresh.app, "open_page", {{"page", page}});
        ASSERT_TRUE(result.answer.ok()) << page;
        EXPECT_EQ(*result.answer, "null");
        const auto opened = fresh.opener.urls();
        if (expected) {
            EXPECT_EQ(opened, std::vector<std::string>{*expected}) << page;
        } else {
            EXPECT_TRUE(opened.empty()) << page;
        }
    }
}

// open_zevra opens the web base with "/app" appended.
TEST_F(DispatcherTest, OpenZevraOpensTheWebApp) {
    const auto result = dispatch(test.app, "open_zevra");
    EXPECT_EQ(*result.answer, "null");
    EXPECT_EQ(test.opener.urls(), std::vector<std::string>{"https://web.test/app"});
}

TEST(OpenUrl, AcceptsWebPagesAndNotificationSettingsOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"https://a.test/x", true},
        {"http://a.test", true},
        {"x-apple.systempreferences:com.apple.Notifications-Settings.extension", true},
        {"HTTPS://a.test", false},
        {"mailto:a@b.test", false},
        {"file:///etc/passwd", false},
        {" https://a.test", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases) {
        FakeOpener opener;
        open_url(opener, url);
        EXPECT_EQ(opener.urls().size(), openable ? 1u : 0u) << url;
    }
}

TEST_F(DispatcherTest, SetAutostartStoresTheItemsRealStateAndPublishesEitherWay) {
    struct Case {
        bool on;
        bool was_enabled;
        std::optional<std::string> set_failure;
        bool read_fails;
        bool expected_autostart;
        std::optional<std::string> expected_error;
    };
    // The fields are: requested state, the item's earlier state, a failure when setting, whether
    // reading back fails, the stored result and the expected error. When setting fails the item's
    // earlier state is kept. When the read back fails the stored value is false, and the call
    // still succeeds.
    const Case cases[] = {
        {true, false, std::nullopt, false, true, std::nullopt},
        {false, true, std::nullopt, false, false, std::nullopt},
        {true, false, "No such folder.", false, false,
         "Could not change the login setting: No such folder."},
        {false, true, "Read-only file system (os error 30)", false, true,
         "Could not change the login setting: Read-only file system (os error 30)"},
        {true, false, std::nullopt, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        TestApp fresh;
        AppData data;
        data.autostart = c.was_enabled;
        fresh.start(std::move(data));
        fresh.login_item.enabled = c.was_enabled;
        fresh.login_item.set_failure = c.set_failure;
        fresh.login_item.read_fails = c.read_fails;

        const auto result = dispatch(fresh.app, "set_autostart", {{"on", c.on}});
        if (c.expected_error) {
            ASSERT_FALSE(result.answer.ok());
            EXPECT_EQ(result.answer.error(), *c.expected_error);
        } else {
            ASSERT_TRUE(result.answer.ok());
            EXPECT_EQ(*result.answer, "null");
        }
        EXPECT_EQ(fresh.app.state->lock()->autostart, c.expected_autostart);
        const auto events = fresh.shell.events();
        // Exactly one "state" event per call, failed or not, and its autostart equals the stored
        // one.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "state");
        EXPECT_EQ(nlohmann::json::parse(events[0].second).at("autostart"), c.expected_autostart);
    }
}

TEST_F(DispatcherTest, SignOutKeepsHelperOnlyForTheSameAccountWithAHelperUp) {
    struct Case {
        HelperState helper;
        std::optional<std::string> helper_email;
        std::optional<std::string> email;
        bool expected;
    };
    const Case cases[] = {
        {HelperState::running, "a@b.test", "a@b.test", true},
        {HelperState::needs_repair, "a@b.test", "a@b.test", true},
        {HelperState::running, "A@b.test", "a@b.test", false},
        {HelperState::checking, "a@b.test", "a@b.test", false},
        {HelperState::not_installed, "a@b.test", "a@b.test", false},
        {HelperState::running, std::nullopt, "a@b.test", false},
        {HelperState::running, "a@b.test", std::nullopt, false},
        {HelperState::running, std::nullopt, std::nullopt, false},
    };
    // All cases share one app, and each case overwrites the three fields before dispatching, so no
    // case depends on the one before.
    for (const Case& c : cases) {
        {
            auto locked = test.app.state->lock();
            locked->helper_state = c.helper;
            locked->settings.helper_email = c.helper_email;
            locked->settings.email = c.email;
        }
        const auto result = dispatch(test.app, "sign_out_keeps_helper");
        ASSERT_TRUE(result.answer.ok());
        EXPECT_EQ(*result.answer, c.expected ? "true" : "false");
    }
}

TEST_F(DispatcherTest, HelperAndSignOutCommandsAreRegistered) {
    TempDir data_dir;  // where the sign-out saves the settings
    data().data_dir = data_dir.path();
    const struct {
        const char* name;
        nlohmann::json args;
        std::string expected;  // the value's JSON or the failure text
    } cases[] = {
        {"helper_command", {{"action", "remove"}},
         "This copy of Zevra has no helper installer inside it."},
        {"helper_command", nlohmann::json::object(),
         "The command helper_command needs the argument \"action\"."},
        {"helper_install", nlohmann::json::object(), "Sign in first."},
        {"helper_remove", nlohmann::json::object(),
         "This copy of Zevra has no helper installer inside it."},
        {"sign_out", nlohmann::json::object(), "null"},
    };
    for (const auto& c : cases) {
        const auto result = dispatch(test.app, c.name, c.args);
        ASSERT_TRUE(result.handled) << c.name;
        EXPECT_EQ(result.answer.ok() ? *result.answer : result.answer.error(), c.expected)
            << c.name;
    }
    // sign_out is the last case, so the link is checked after all the others have run.
    EXPECT_EQ(data().link, LinkState::signed_out);  // the sign-out ran
}

TEST_F(DispatcherTest, CancelBrowserSignInSetsTheFlagOnceAndEmptiesTheSlot) {
    // begin() gives the flag that a browser sign-in would watch. The first cancel sets it and
    // empties the slot. The second finds the slot empty, still answers null, and leaves the flag
    // set.
    const CancelFlag flag = test.app.flow.begin();
    EXPECT_EQ(*dispatch(test.app, "cancel_browser_sign_in").answer, "null");
    EXPECT_TRUE(flag->load());
    EXPECT_EQ(*dispatch(test.app, "cancel_browser_sign_in").answer, "null");  // finds it empty
    EXPECT_TRUE(flag->load());
}

TEST_F(DispatcherTest, BrowserSignInRunsAsATaskThatTheCancelCommandEnds) {
    AnswerBox box;
    ASSERT_NO_FATAL_FAILURE(start_browser_sign_in(box));
    EXPECT_EQ(box.count(), 0);  // waits for the browser

    // The cancel is dispatched while the task is still waiting; the task then answers "Cancelled"
    // into the same box.
    EXPECT_EQ(*dispatch(test.app, "cancel_browser_sign_in").answer, "null");
    const auto answer = box.wait();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Cancelled");
}

TEST_F(DispatcherTest, QuittingEndsTheWaitingBrowserSignInAndWaitsForItsTask) {
    AnswerBox box;
    ASSERT_NO_FATAL_FAILURE(start_browser_sign_in(box));

    // end_tasks cancels the waiting sign-in and returns true once its task has finished within the
    // limit.
    EXPECT_TRUE(end_tasks(test.app, std::chrono::seconds(60)));
    EXPECT_EQ(box.count(), 1);  // answered before the wait ended
    EXPECT_EQ(box.wait().error(), "Cancelled");
}

TEST_F(DispatcherTest, ATaskCommandWhoseThreadCannotStartIsAnsweredWithTheFailure) {
    std::optional<Dispatch> result;
    {
        // Thread starts are refused only while this object is in scope, which covers just this one
        // dispatch.
        const ThreadsCannotStart refused;
        result = dispatch(test.app, "sign_out");
    }
    ASSERT_TRUE(result->handled);
    ASSERT_FALSE(result->answer.ok());
    // The prefix is fixed but the system reason after it varies, so only the prefix is checked.
    EXPECT_TRUE(result->answer.error().starts_with("Could not start a task: "))
        << result->answer.error();
    EXPECT_EQ(data().link, LinkState::starting);  // the sign-out never ran
    // Quitting finds nothing left running.
    EXPECT_TRUE(end_tasks(test.app, std::chrono::seconds(0)));
}

// Each wake is checked with a zero wait, which is true only if refresh has already signalled it.
TEST_F(DispatcherTest, RefreshWakesBothLoops) {
    EXPECT_EQ(*dispatch(test.app, "refresh").answer, "null");
    EXPECT_TRUE(test.app.state->account_wake.wait_for(std::chrono::milliseconds(0)));
    EXPECT_TRUE(test.app.state->helper_wake.wait_for(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace zevra::testing
