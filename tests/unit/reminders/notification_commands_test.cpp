/*
 * Checks the Notifications card's allow and test commands against a scripted notification centre
 * across nine permission outcomes, then checks how raw status codes map to permissions. Each
 * parameterised case sets the status before the prompt, an optional status after it, the code an
 * add returns and whether the centre throws. start copies these into the centre and gives the app
 * a fresh state whose web base feeds the test notification's link. Allow is expected to prompt
 * once, wake the account unless the centre fails, and store the answered status. Test is expected
 * to prompt only a never-asked centre and to send one notification only when allowed.
 */
#include "lib/notification_commands.h"

#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "reminders/permission.h"

namespace zevra {
namespace {

// The status before and after the prompt can differ, and the centre can fail.
class ScriptedNotifications : public testing::FakeNotifications {
public:
    // Throws when fails is set, which drives the TaskFails case into the commands' error text;
    // otherwise it returns the status from before any prompt.
    std::int32_t status() override {
        if (fails) throw std::runtime_error("no answer");
        return status_code;
    }
    std::int32_t request() override {
        ++request_calls;
        if (fails) throw std::runtime_error("no answer");
        // Without a scripted answer the prompt leaves the status as it was: Denied has status 1
        // and no answer, so request also returns 1.
        return answer_code.value_or(status_code);
    }
    std::optional<std::int32_t> answer_code;
    bool fails = false;
};

struct CommandCase {
    const char* name;
    std::int32_t status;
    std::optional<std::int32_t> answer;  // the status after the prompt
    std::int32_t add_code;
    bool fails;
    const char* allow_text;  // "" for success
    const char* test_text;
    // The permission the test command should leave in the state; TaskFails never reaches this
    // check because that test returns early when fails is set.
    NotificationPermission stored_by_test;
};

const char* const unavailable_text = "Notifications need the installed app, not a development run.";
const char* const not_asked_text =
    "macOS would not ask. Move Zevra to the Applications folder and open it from there.";

class NotificationCommands : public ::testing::TestWithParam<CommandCase> {
protected:
    // The Notifications card's commands on a test app with a scripted centre.
    struct Run {
        testing::TestApp test;
        ScriptedNotifications module;
        // app is declared after test and module, so both are already built when it takes
        // references to them; members initialise in declaration order.
        App app{Platform{test.shell, test.menu_bar, test.login_item, test.opener, test.keychain,
                         module}};
    };
    static void start(Run& run, const CommandCase& c) {
        AppData data;
        data.web_base = "https://z.example";
        // Each run gets its own state, so a wake or a stored permission from one case cannot carry
        // into another.
        run.app.state = std::make_shared<AppState>(std::move(data));
        run.module.status_code = c.status;
        run.module.answer_code = c.answer;
        run.module.add_code = c.add_code;
        run.module.fails = c.fails;
    }
    static std::string text_of(const Result<void>& result) {
        // An empty string stands for success, matching the empty allow_text and test_text of the
        // allowed cases.
        return result.ok() ? "" : result.error();
    }
};

TEST_P(NotificationCommands, AllowAnswersWithThePermissionsText) {
    const CommandCase& c = GetParam();
    Run run;
    start(run, c);
    EXPECT_EQ(text_of(notifications_allow(run.app)), c.allow_text);
    EXPECT_EQ(run.module.request_calls, 1);  // asked whatever the permission was
    // A zero wait only polls: true means the allow command had already signalled the account wake
    // before it returned.
    const bool woken = run.app.state->account_wake.wait_for(std::chrono::milliseconds(0));
    EXPECT_EQ(woken, !c.fails);
    if (!c.fails) {
        EXPECT_EQ(run.app.state->lock()->notifications,
                  permission_from_status(c.answer.value_or(c.status)));
    }
}

TEST_P(NotificationCommands, TestAnswersWithThePermissionsText) {
    const CommandCase& c = GetParam();
    Run run;
    start(run, c);
    EXPECT_EQ(text_of(notifications_test(run.app)), c.test_text);
    if (c.fails) return;
    EXPECT_EQ(run.app.state->lock()->notifications, c.stored_by_test);
    EXPECT_FALSE(run.app.state->account_wake.wait_for(std::chrono::milliseconds(0)));
    // Only a never-asked centre is asked first.
    EXPECT_EQ(run.module.request_calls, c.status == 0 ? 1 : 0);
    const bool sent = c.stored_by_test == NotificationPermission::allowed;
    ASSERT_EQ(run.module.added.size(), sent ? 1u : 0u);
    if (sent) {
        const auto& added = run.module.added[0];
        EXPECT_TRUE(added.id.starts_with("zevra.test:"));
        // Skips the 11 characters of "zevra.test:" and requires the rest to parse as an integer
        // above the bound.
        EXPECT_GT(std::stoll(added.id.substr(11)), 1'700'000'000'000);
        EXPECT_EQ(added.title, "Zevra");
        EXPECT_EQ(added.body, "Notifications are working.");
        EXPECT_EQ(added.url, "https://z.example/app");
        EXPECT_EQ(added.when, 0.0);
    }
}

using P = NotificationPermission;
// The lambda names each instance after its name field. NotTaken allows everything but has add
// return -2, so only the test command fails, and its text carries the code.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NotificationCommands,
    ::testing::Values(
        CommandCase{"TaskFails", 2, {}, 0, true, "Could not ask macOS.", "Could not reach macOS.",
                    P::not_asked},
        CommandCase{"NoCentre", -1, {}, 0, false, unavailable_text, unavailable_text,
                    P::unavailable},
        CommandCase{"OddCode", 3, {}, 0, false, unavailable_text, unavailable_text,
                    P::unavailable},
        CommandCase{"NeverAnswered", 0, {}, 0, false, not_asked_text, not_asked_text,
                    P::not_asked},
        CommandCase{"Denied", 1, {}, 0, false,
                    "Choose Allow in the macOS banner, or allow Zevra in System Settings.",
                    "Notifications are off for Zevra in System Settings.", P::denied},
        CommandCase{"RefusedAtThePrompt", 0, 1, 0, false,
                    "Choose Allow in the macOS banner, or allow Zevra in System Settings.",
                    "Notifications are off for Zevra in System Settings.", P::denied},
        CommandCase{"AllowedAtThePrompt", 0, 2, 0, false, "", "", P::allowed},
        CommandCase{"Allowed", 2, {}, 0, false, "", "", P::allowed},
        CommandCase{"NotTaken", 2, {}, -2, false, "",
                    "macOS did not accept the notification (-2).", P::allowed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationPermission, ReadsTheStatusCodeUnsigned) {
    // Only 0, 1 and 2 map to a permission; -1, -2, INT32_MIN and 3 all give unavailable, as a
    // negative code read unsigned is out of range.
    for (const auto& [code, permission] :
         {std::pair{-1, P::unavailable}, {0, P::not_asked}, {1, P::denied}, {2, P::allowed},
          {3, P::unavailable}, {-2, P::unavailable}, {INT32_MIN, P::unavailable}}) {
        EXPECT_EQ(permission_from_status(code), permission) << code;
    }
}

}  // namespace
}  // namespace zevra
