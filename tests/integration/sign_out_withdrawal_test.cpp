// A sign-out while the notification server is away: the account's reminders
// the module keeps are withdrawn all the same, and none is shown once the
// server answers again. The sign-out runs as the app runs it, against the
// local fake service, over a centre of the test's own on the private bus.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/sign_out.h"
#include "api/http_client.h"
#include "centre_module.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"
#include "manual_clock.h"
#include "notification_center.h"
#include "notify_server/test_notification_server.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;
using testing::TestNotificationServer;
using Ids = std::vector<std::string>;

// Where the server is while the user signs out, and how it comes back.
enum class Away { silent, gone };

struct AwayCase {
    const char* name;
    Away away;
};

class SignOutWithServerAway : public ::testing::TestWithParam<AwayCase> {
protected:
    SignOutWithServerAway() {
        AppData data;
        data.data_dir = data_dir.path();
        data.api_base = service.base_url();
        data.token = fake::demo_token;
        data.http = std::make_shared<HttpClient>(2000ms, 10000ms);
        test.start(std::move(data));
        app.state = test.app.state;
        test.keychain.items[{bundle_id, service.base_url()}] = fake::demo_token;
    }

    void send_server_away() {
        if (GetParam().away == Away::silent) {
            server->set_silent(true);
        } else {
            server.reset();
        }
    }

    void bring_server_back() {
        if (GetParam().away == Away::silent) {
            server->set_silent(false);
        } else {
            server = std::make_unique<TestNotificationServer>();
        }
    }

    // The centre's clock stands a tenth of a second before the requests'
    // second, so they are posted only when the test moves it on.
    const std::int64_t second = native::wall_clock_ms() / 1000 + 60;
    testing::ManualClock clock{second * 1000 - 100};
    std::unique_ptr<TestNotificationServer> server = std::make_unique<TestNotificationServer>();
    fake::FakeService service;
    testing::TempDir data_dir;
    testing::TestApp test;
    native::NotificationCenter centre{{.clock_ms = clock.reader()}};
    testing::CentreModule module{centre};
    App app{Platform{test.shell, test.menu_bar, test.login_item, test.opener, test.keychain,
                     module}};
};

TEST_P(SignOutWithServerAway, WithdrawsTheAccountsRemindersAndNoneIsShownLater) {
    const std::string suffix = ":" + std::to_string(second);
    const Ids reminders{"zevra.reminder:standup" + suffix, "zevra.reminder:review" + suffix};
    centre.schedule({reminders[0], "Stand-up", "Reminder", ""}, second);
    centre.schedule({reminders[1], "Review", "Reminder", ""}, second);
    // Not a reminder, so the sign-out leaves it; kept last, it is posted
    // after anything kept before it that is still there.
    centre.schedule({"zevra.test:1", "Marker", "", ""}, second);

    send_server_away();
    sign_out(app);

    EXPECT_EQ(app.state->lock()->link, LinkState::signed_out);
    EXPECT_EQ(centre.pending_ids(), Ids{"zevra.test:1"});

    bring_server_back();
    clock.set(second * 1000);
    ASSERT_TRUE(server->wait_for_call("Marker", 10s));
    Ids shown;
    for (const auto& call : server->calls()) shown.push_back(call.summary);
    EXPECT_EQ(shown, Ids{"Marker"});
}

INSTANTIATE_TEST_SUITE_P(Away, SignOutWithServerAway,
                         ::testing::Values(AwayCase{"silent", Away::silent},
                                           AwayCase{"gone", Away::gone}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevra
