// The fake service's demo account must read as the app's records, or the demo
// and every test built on it would show nothing.

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "fake_service.h"

namespace zevra {
namespace {

using std::chrono::milliseconds;

TEST(DemoService, AnswersReadAsTheAppsRecords) {
    fake::FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(5000));
    const std::string base = service.base_url();

    const auto credential = request_credential(
        http, base, "/api/auth/login/",
        {{"client", "mac"}, {"email", fake::demo_email}, {"password", fake::demo_password}});
    ASSERT_TRUE(credential.ok()) << credential.error().message;
    const std::optional<std::string> token = credential.value().token;

    const auto focus =
        api_request<FocusState>(http, base, HttpMethod::GET, "/api/focus/state/", token, {});
    ASSERT_TRUE(focus.ok()) << focus.error().message;
    EXPECT_TRUE(focus.value().session.has_value());
    EXPECT_EQ(focus.value().guards.size(), 2u);

    const auto me = api_request<Me>(http, base, HttpMethod::GET, "/api/auth/me/", token, {});
    ASSERT_TRUE(me.ok()) << me.error().message;
    const auto snapshot =
        api_request<Snapshot>(http, base, HttpMethod::GET, "/api/snapshot/", token, {});
    ASSERT_TRUE(snapshot.ok()) << snapshot.error().message;
    EXPECT_EQ(snapshot.value().rev, me.value().rev);
    EXPECT_FALSE(snapshot.value().items.empty());

    const auto redeemed = request_credential(http, base, "/api/auth/handoff/redeem/",
                                             {{"code", "c"}, {"verifier", "v"}});
    EXPECT_TRUE(redeemed.ok());

    const auto stranger =
        api_request<Me>(http, base, HttpMethod::GET, "/api/auth/me/", std::string("wrong"), {});
    ASSERT_FALSE(stranger.ok());
    EXPECT_EQ(stranger.error().kind, ApiErrorKind::Unauthorized);
}

TEST(DemoService, RefusesALoginWhoseFieldsAreNotTexts) {
    fake::FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(5000));
    const std::vector<nlohmann::json> bodies = {
        {{"email", 5}, {"password", fake::demo_password}},
        {{"email", fake::demo_email}, {"password", nullptr}},
    };
    for (const auto& body : bodies) {
        const auto refused = request_credential(http, service.base_url(), "/api/auth/login/", body);
        ASSERT_FALSE(refused.ok()) << body;
        EXPECT_EQ(refused.error().message, "Wrong email or password.") << body;
    }
}

}  // namespace
}  // namespace zevra
