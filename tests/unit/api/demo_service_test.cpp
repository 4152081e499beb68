// The fake service's demo account must read as the app's records, or the demo
// and every test built on it would show nothing.

#include <gtest/gtest.h>

#include <regex>

#include "api/api_request.h"
#include "browser/handoff.h"
#include "fake_service.h"

namespace zevra {
namespace {

using std::chrono::milliseconds;

// Signs in with the demo account, then reads focus state, Me and Snapshot with the returned token.
// Each answer must decode as its record type, and a wrong token must be refused.
TEST(DemoService, AnswersReadAsTheAppsRecords) {
    fake::FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    const std::string base = service.base_url();

    const auto credential = request_credential(
        http, base, "/api/auth/login/",
        {{"client", "mac"}, {"email", fake::demo_email}, {"password", fake::demo_password}});
    ASSERT_TRUE(credential.ok()) << credential.error().message;
    // api_request takes the token as an optional string, so the credential's token is wrapped here
    // once and reused for every call.
    const std::optional<std::string> token = credential.value().token;

    // The empty braces pass no body, matching the std::nullopt used elsewhere.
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
    // The snapshot and Me must report the same revision, or the app would see the demo data as out
    // of date.
    EXPECT_EQ(snapshot.value().rev, me.value().rev);
    EXPECT_FALSE(snapshot.value().items.empty());

    const auto stranger =
        api_request<Me>(http, base, HttpMethod::GET, "/api/auth/me/", std::string("wrong"), {});
    ASSERT_FALSE(stranger.ok());
    // Only the kind is checked here; the message is left to the service.
    EXPECT_EQ(stranger.error().kind, ApiErrorKind::Unauthorized);
}

// A non-string email or a null password must get the same refusal message as a wrong password, not
// some other error.
TEST(DemoService, RefusesALoginWhoseFieldsAreNotTexts) {
    fake::FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(60000));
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

// Every page of the web site the app opens answers with a page of its own,
// whatever the query; other paths stay unknown.
TEST(DemoService, AnswersEveryWebPageTheAppOpens) {
    fake::FakeService service;
    // A 5 s answer limit is enough for plain page fetches from the local service.
    const HttpClient http(milliseconds(2000), milliseconds(5000));
    struct Case {
        std::string path;
        long status;
        std::string heading;
    };
    const std::vector<Case> cases = {
        {"/app", 200, "<h1>Your Zevra account</h1>"},
        {"/app?open=task%3Aitem-report", 200, "<h1>Your Zevra account</h1>"},
        {"/app/reset", 200, "<h1>Reset your password</h1>"},
        {"/app/signup", 200, "<h1>Create a Zevra account</h1>"},
        {"/download", 200, "<h1>Download Zevra</h1>"},
        {"/app/elsewhere", 404, "{\"detail\":\"Not found.\"}"},
    };
    // perform takes method, URL, headers and an optional body, and returns the raw status and body
    // without reading them as JSON.
    for (const auto& [path, status, heading] : cases) {
        const HttpExchange page =
            http.perform({"GET", service.base_url() + path, {}, std::nullopt});
        EXPECT_EQ(page.status, status) << path;
        // The 404 row expects a JSON detail, so this substring check covers both HTML pages and
        // the error body.
        EXPECT_NE(page.body.find(heading), std::string::npos) << path << ": " << page.body;
    }
}

// The web site's connect page hands out a code for the challenge; the redeem
// takes it once, and only with the verifier of that challenge.
class DemoHandoff : public ::testing::Test {
protected:
    // The callback link of the connect page, made for this sign-in.
    std::string link(const std::string& id, const std::string& challenge) {
        // Builds the connect page URL for callback port 40123 and state "St-ate_", the same values
        // the tests expect to see echoed in the callback.
        const std::string url = connect_url(service.base_url(), 40123, "St-ate_", challenge);
        const HttpExchange page = http.perform({"GET", url, {}, std::nullopt});
        EXPECT_EQ(page.status, 200);
        std::smatch found;
        // Finds the anchor with the given id and captures its href. The id is inserted unescaped,
        // so it must contain no regex metacharacters.
        const std::regex link("id=\"" + id + "\" href=\"([^\"]*)\"");
        if (!std::regex_search(page.body, found, link)) {
            ADD_FAILURE() << page.body;
            // On no match this records a failure and returns an empty string, so the calling test
            // goes on without crashing.
            return {};
        }
        // The page escapes ampersands in href attributes, so they are turned back into plain & to
        // give the real callback URL.
        return std::regex_replace(found[1].str(), std::regex("&amp;"), "&");
    }
    static std::string code_of(const std::string& callback) {
        std::smatch found;
        // Takes the hex digits after a trailing &code=. With no match, found[1] is empty, which
        // RedeemsACodeOnceWithTheChallengesVerifier guards against.
        std::regex_search(callback, found, std::regex("&code=([0-9a-f]+)$"));
        return found[1].str();
    }
    ApiResult<Credential> redeem(const std::string& code, const std::string& verifier) {
        return request_credential(http, service.base_url(), "/api/auth/handoff/redeem/",
                                  {{"code", code}, {"verifier", verifier}});
    }

    fake::FakeService service;
    const HttpClient http{milliseconds(2000), milliseconds(60000)};
    // pkce_challenge derives each test's challenge from this one verifier, and redeem must present
    // the same string to succeed.
    const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
};

// The app's waiting text says "Sign in there, then press Connect.".
TEST_F(DemoHandoff, ConnectAndDeclineLeadBackToTheAppsCallback) {
    const std::string challenge = pkce_challenge(verifier);
    // Fetches the page directly, because link() only returns the href and cannot check the visible
    // Connect label.
    const std::string page =
        http.perform({"GET", connect_url(service.base_url(), 40123, "St-ate_", challenge), {},
                      std::nullopt})
            .body;
    EXPECT_TRUE(std::regex_search(page, std::regex("id=\"continue\"[^>]*>Connect</a>"))) << page;
    // The callback goes to the loopback address on the port given to connect_url, with the state
    // echoed back unchanged.
    const std::string callback = "http://127.0.0.1:40123/callback?state=St-ate_";
    const std::string continued = link("continue", challenge);
    EXPECT_TRUE(continued.starts_with(callback + "&code=")) << continued;
    // Declining carries error=access_denied where continuing carries a code.
    EXPECT_EQ(link("decline", challenge), callback + "&error=access_denied");
}

TEST_F(DemoHandoff, RedeemsACodeOnceWithTheChallengesVerifier) {
    const std::string code = code_of(link("continue", pkce_challenge(verifier)));
    ASSERT_FALSE(code.empty());
    const auto credential = redeem(code, verifier);
    ASSERT_TRUE(credential.ok()) << credential.error().message;
    EXPECT_EQ(credential.value().token, fake::demo_token);

    // Redeeming the same code a second time must fail, so each code is good for a single use.
    const auto again = redeem(code, verifier);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, "That sign-in code is not valid or was already used.");
}

TEST_F(DemoHandoff, RefusesAWrongVerifierOrAnUnknownCode) {
    const std::string code = code_of(link("continue", pkce_challenge(verifier)));
    // A wrong verifier gets its own message, different from the one for an unknown or used code.
    const auto wrong = redeem(code, verifier + "x");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().message, "That sign-in could not be verified.");
    const auto unknown = redeem("0123abcd", verifier);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "That sign-in code is not valid or was already used.");
}

}  // namespace
}  // namespace zevra
