/*
 * Runs `sign_in` against a local `FakeService`, with the Keychain and shell faked by `TestApp`.
 * `SetUp` starts each test signed out, yet still holding a session, an item, a snapshot rev, a
 * notice and a helper email. That lets a test tell what a sign-in changes from what it keeps. A
 * success must store the token, connect, save `settings.json`, emit one state event and signal
 * both wake-ups. A failure must pass `expect_unchanged`: no request effects, no file, no Keychain
 * item, no event and no wake-up.
 */
#include "account/sign_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"

namespace zevra {
namespace {

using fake::FakeService;
using fake::ScriptedAnswer;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr const char* login_path = "/api/auth/login/";

class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory joins the process id and the test name so that concurrent runs and sibling
        // tests use separate files. It is wiped first in case an earlier run left it behind.
        data_dir = fs::path(::testing::TempDir()) /
                   ("sign-in-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_dir);
        fs::create_directories(data_dir);
        AppData data;
        data.data_dir = data_dir;
        data.api_base = service.base_url();
        data.http = std::make_shared<HttpClient>(milliseconds(2000), milliseconds(60000));
        data.link = LinkState::signed_out;
        data.session = Session{};
        data.session->id = "kept";
        data.session->startedAt = "2026-01-01T00:00:00Z";
        data.items = {Item{}};
        data.snapshot_rev = 4;
        data.snapshot_loaded = true;
        data.notice = "You were signed out. Sign in again.";
        data.settings.helper_email = "helper@zevra.example";
        // `test.start` takes the `AppData` by move; from here on the state is read back through
        // `test.app.state` under its lock.
        test.start(std::move(data));
    }
    void TearDown() override { fs::remove_all(data_dir); }

    AppState& state() { return *test.app.state; }
    std::optional<std::string> stored_token() {
        // The token is looked up directly in the fake's map, under the same key `keychain_store`
        // uses.
        const auto found = test.keychain.items.find({bundle_id, service.base_url()});
        if (found == test.keychain.items.end()) return std::nullopt;
        return found->second;
    }
    nlohmann::json settings_file() {
        std::ifstream in(data_dir / "settings.json");
        // A missing or malformed file gives a discarded JSON value instead of throwing.
        return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    }
    void expect_unchanged() {
        auto locked = state().lock();
        EXPECT_EQ(locked->link, LinkState::signed_out);
        EXPECT_EQ(locked->token, std::nullopt);
        EXPECT_EQ(locked->settings.email, std::nullopt);
        EXPECT_EQ(locked->snapshot_rev, 4);
        EXPECT_EQ(locked->notice, "You were signed out. Sign in again.");
        // The lock is released before the file, Keychain and shell checks so that none of them
        // runs while the state is held.
        locked.unlock();
        EXPECT_FALSE(fs::exists(data_dir / "settings.json"));
        EXPECT_EQ(stored_token(), std::nullopt);
        EXPECT_TRUE(test.shell.events().empty());
        // A zero wait only polls the wake-up, so false means nothing signalled the account loop.
        EXPECT_FALSE(state().account_wake.wait_for(milliseconds(0)));
    }

    FakeService service;
    testing::TestApp test;
    fs::path data_dir;
};

TEST_F(SignIn, CompletesWithTheServicesAccount) {
    // The typed email carries spaces, an ideographic space, capitals and a newline. The request
    // body below shows it trimmed of all of them and lower-cased to `fake::demo_email`.
    const auto result = sign_in(test.app, "  \u3000Demo@ZEVRA.Example\n", fake::demo_password);
    ASSERT_TRUE(result.ok()) << result.error();

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The body is compared as exact text, so the key order client, email, password and the "mac"
    // client value are part of what is checked.
    EXPECT_EQ(requests[0].body, std::string(R"({"client":"mac","email":")") + fake::demo_email +
                                    R"(","password":")" + fake::demo_password + R"("})");

    EXPECT_EQ(stored_token(), fake::demo_token);
    {
        auto locked = state().lock();
        EXPECT_EQ(locked->token, fake::demo_token);
        EXPECT_EQ(locked->link, LinkState::connected);
        EXPECT_EQ(locked->link_detail, std::nullopt);
        EXPECT_EQ(locked->notice, std::nullopt);
        EXPECT_EQ(locked->settings.email, fake::demo_email);
        EXPECT_EQ(locked->settings.name, fake::demo_name);
        EXPECT_EQ(locked->settings.helper_email, "helper@zevra.example");
        // The earlier snapshot (rev, items, loaded flag) is cleared, while the session and the
        // helper email are kept; the account loop is woken below to start again from nothing.
        EXPECT_EQ(locked->snapshot_rev, std::nullopt);
        EXPECT_TRUE(locked->items.empty());
        EXPECT_FALSE(locked->snapshot_loaded);
        ASSERT_TRUE(locked->session);
        EXPECT_EQ(locked->session->id, "kept");
    }
    const auto settings = settings_file();
    EXPECT_EQ(settings.value("email", ""), fake::demo_email);
    EXPECT_EQ(settings.value("name", ""), fake::demo_name);

    const auto events = test.shell.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "state");
    EXPECT_NE(events[0].second.find(R"("link":"connected")"), std::string::npos);
    EXPECT_TRUE(state().account_wake.wait_for(milliseconds(0)));
    EXPECT_TRUE(state().helper_wake.wait_for(milliseconds(0)));
}

TEST_F(SignIn, EmptyServiceEmailFallsBackToTheTypedOne) {
    // The service accepts the sign-in but returns an empty email and name.
    service.script(login_path, {ScriptedAnswer::Mode::answer, 200,
                                R"({"token":" t \n","user":{"email":"","name":""}})"});
    ASSERT_TRUE(sign_in(test.app, " Ann@Example.COM ", "   ").ok());

    const auto sent = nlohmann::json::parse(service.requests().at(0).body);
    EXPECT_EQ(sent["email"], "ann@example.com");
    EXPECT_EQ(sent["password"], "   ");  // a password is never trimmed
    // The token is stored exactly as the service sent it, inner and outer whitespace included.
    EXPECT_EQ(stored_token(), " t \n");
    auto locked = state().lock();
    EXPECT_EQ(locked->settings.email, "ann@example.com");
    // An empty name from the service leaves the name unset, and the saved file then has no "name"
    // key at all.
    EXPECT_EQ(locked->settings.name, std::nullopt);
    locked.unlock();
    EXPECT_FALSE(settings_file().contains("name"));
}

TEST_F(SignIn, EmptyFieldsAskForBothWithoutARequest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "pw"}, {"  \t\u2003 ", "pw"}, {"a@b.c", ""}, {"", ""}};
    for (const auto& [email, password] : cases) {
        const auto result = sign_in(test.app, email, password);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Enter your email and password.");
    }
    EXPECT_TRUE(service.requests().empty());
    expect_unchanged();
}

// The fake refuses this password, and the refusal text is returned to the caller as the failure.
TEST_F(SignIn, ServiceRefusalIsTheFailureText) {
    const auto result = sign_in(test.app, fake::demo_email, "wrong");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Wrong email or password.");
    expect_unchanged();
}

TEST_F(SignIn, KeychainRefusalLeavesEverythingAsItWas) {
    // With the Keychain refusing the add, the sign-in fails with the Keychain's text, and
    // `expect_unchanged` shows that no other state, file or event was committed.
    test.keychain.add_status = -25291;
    const auto result = sign_in(test.app, fake::demo_email, fake::demo_password);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The Keychain refused to store the sign-in (-25291).");
    expect_unchanged();
}

}  // namespace
}  // namespace zevra
