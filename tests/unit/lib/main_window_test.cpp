// The main window's rules: ready, show, close, focus, reopen.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "lib/invoke_handler.h"
#include "lib/main_window.h"
#include "lib/window_events.h"

namespace zevra::testing {
namespace {

using Calls = std::vector<std::string>;
const Calls shown{"regular", "unminimize", "show", "focus"};

Result<std::string> call_ready(App& app, nlohmann::json args) {
    std::optional<Result<std::string>> answer;
    EXPECT_TRUE(invoke_handler(
        app, CommandCall{"ready", std::move(args), [&](Result<std::string> r) { answer = r; }}));
    return answer.value_or(fail("no answer"));
}

bool woke_both(AppState& state) {
    return state.account_wake.wait_for(std::chrono::milliseconds(0)) &&
           state.helper_wake.wait_for(std::chrono::milliseconds(0));
}

TEST(ShowMainWindow, ShowsInOrderNotesItAndWakesBothLoops) {
    TestApp test;
    AppState& state = test.start();
    show_main_window(test.app);
    EXPECT_EQ(test.shell.window_calls(), shown);
    EXPECT_TRUE(state.lock()->window_shown);
    EXPECT_TRUE(woke_both(state));
}

TEST(ShowMainWindow, WithoutAWindowStillNotesAndWakes) {
    TestApp test;
    AppState& state = test.start();
    test.shell.has_window = false;
    show_main_window(test.app);
    EXPECT_EQ(test.shell.window_calls(), Calls{"regular"});
    EXPECT_TRUE(state.lock()->window_shown);
    EXPECT_TRUE(woke_both(state));
}

TEST(Ready, ShowsTheWindowOnceUnlessStartedHidden) {
    struct Case {
        bool started_hidden;
        bool shown_before;
        Calls expected;
    };
    const Case cases[] = {
        {false, false, shown},
        {false, true, {}},
        {true, false, {}},
    };
    for (const Case& c : cases) {
        TestApp test;
        AppData data;
        data.started_hidden = c.started_hidden;
        data.window_shown = c.shown_before;
        AppState& state = test.start(std::move(data));
        const auto answer = call_ready(test.app, {{"hour12", true}});
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(*answer, "null");
        EXPECT_TRUE(state.lock()->hour12);
        EXPECT_EQ(test.shell.window_calls(), c.expected);
    }
}

TEST(Ready, SecondReadyDoesNotShowAgainEvenAfterAClose) {
    TestApp test;
    AppState& state = test.start();
    ASSERT_TRUE(call_ready(test.app, {{"hour12", false}}).ok());
    on_close_requested(test.app);
    ASSERT_TRUE(call_ready(test.app, {{"hour12", true}}).ok());
    EXPECT_EQ(test.shell.window_calls(),
              (Calls{"regular", "unminimize", "show", "focus", "hide", "accessory"}));
    EXPECT_TRUE(state.lock()->hour12);
}

TEST(Ready, BadHour12LeavesEverythingAsItWas) {
    for (const nlohmann::json& args :
         {nlohmann::json::object(), nlohmann::json{{"hour12", "true"}},
          nlohmann::json{{"hour12", 1}}, nlohmann::json{{"Hour12", true}}}) {
        TestApp test;
        AppData data;
        data.hour12 = true;
        AppState& state = test.start(std::move(data));
        EXPECT_FALSE(call_ready(test.app, args).ok()) << args.dump();
        EXPECT_TRUE(state.lock()->hour12);
        EXPECT_FALSE(state.lock()->window_shown);
        EXPECT_TRUE(test.shell.window_calls().empty());
    }
}

TEST(WindowEvents, CloseHidesAndLeavesTheTaskbar) {
    TestApp test;
    test.start();
    on_close_requested(test.app);
    EXPECT_EQ(test.shell.window_calls(), (Calls{"hide", "accessory"}));
    EXPECT_FALSE(test.app.state->lock()->window_shown);
}

TEST(WindowEvents, FocusWakesBothLoopsEveryTime) {
    TestApp test;
    AppState& state = test.start();
    for (int i = 0; i < 2; ++i) {
        on_focus_gained(test.app);
        EXPECT_TRUE(woke_both(state));
    }
    EXPECT_TRUE(test.shell.window_calls().empty());
}

TEST(WindowEvents, SecondInstanceShowsTheWindowEvenWhenStartedHidden) {
    TestApp test;
    AppData data;
    data.started_hidden = true;
    test.start(std::move(data));
    on_second_instance(test.app);
    EXPECT_EQ(test.shell.window_calls(), shown);
}

}  // namespace
}  // namespace zevra::testing
