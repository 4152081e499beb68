// Signing out against the local fake service, with the Keychain and the
// notification centre faked.

#include "account/sign_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/sign_in.h"
#include "api/http_client.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"
#include "lib/inline_commands.h"
#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;
using fake::FakeService;
using fake::ScriptedAnswer;
using std::chrono::milliseconds;
using testing::TempDir;

// Sign-out is expected to POST here, and `logout_requests` counts only these calls.
constexpr const char* logout_path = "/api/auth/logout/";
// The exact bytes of `reminders.json`, which let a later check show the file is left byte for
// byte.
constexpr const char* ledger_text = "{\n  \"handled\": {\n    \"zevra.reminder:i1:1700000000\": 1700000000\n  }\n}\n";

// A signed-in app with a session, blocklists, items and reminders, whose
// token is also in the (fake) Keychain.
class Bench {
public:
    // Fills every field that sign-out might clear or keep with a non-default value, so each later
    // check can tell which happened. The Keychain gets this account's item plus one under another
    // base.
    explicit Bench(const std::string& api_base) : api_base(api_base) {
        data.write("reminders.json", ledger_text);
        AppData d;
        d.data_dir = data.path();
        d.api_base = api_base;
        d.http = std::make_shared<HttpClient>(milliseconds(5000), milliseconds(20000));
        d.web_base = "http://web.test";
        d.token = "token-1";
        // The positional fields are email, name, helper email, API URL and web URL, as the later
        // checks on the saved file and on `after.settings` bear out.
        d.settings = {"dana@zevra.example", "Dana", "dana@zevra.example", api_base,
                      "http://web.test"};
        d.link = LinkState::connected;
        d.link_detail = "detail";
        d.notice = "notice";
        d.session = Session{};
        d.session->id = "s1";
        d.session->startedAt = "2026-01-01T00:00:00Z";
        d.blocks = {BlockLine{"News", true}};
        d.items = {Item{}};
        d.snapshot_rev = 7;
        d.snapshot_loaded = true;
        d.clock_offset_ms = 2500;
        d.hour12 = true;
        d.helper_state = HelperState::running;
        d.helper_version = "1.2.3";
        d.notifications = NotificationPermission::allowed;
        // The in-memory ledger mirrors the one entry in `ledger_text`.
        d.handled = {{"zevra.reminder:i1:1700000000", 1700000000}};
        d.next_reminder = NextReminder{"Write", 1'800'000'000'000};
        d.reminders_upcoming = 3;
        test.start(std::move(d));
        test.keychain.items[{bundle_id, api_base}] = "token-1";
        // An item filed under a different base shows that sign-out deletes only the item of its
        // own API base.
        test.keychain.items[{bundle_id, "https://other.example"}] = "token-2";
    }

    // Returns a copy taken under the lock, so each test reads one consistent state after sign-out.
    AppData state() { return *test.app.state->lock(); }
    bool keychain_item_kept() { return test.keychain.items.contains({bundle_id, api_base}); }

    std::string api_base;
    TempDir data;
    testing::TestApp test;
};

// Only POSTs to the logout path count; any other request the fake saw is ignored.
std::size_t logout_requests(const FakeService& service) {
    std::size_t count = 0;
    for (const auto& request : service.requests()) {
        if (request.method == "POST" && request.path == logout_path) ++count;
    }
    return count;
}

// The server logout is skipped only when the helper is running or needs repair for exactly the
// signed-in email, with case mattering. A helper that is still being checked or not installed,
// other capitals, or no helper email all lead to a logout. With no token there is nothing to log
// out. In every case the Keychain item goes and the link ends `signed_out`.
TEST(SignOut, LogsOutUnlessTheHelperKeepsFollowingTheAccount) {
    const struct {
        const char* what;
        HelperState helper;
        std::optional<std::string> helper_email;
        bool has_token;
        bool logout;
    } cases[] = {
        {"helper running for this account", HelperState::running, "dana@zevra.example", true, false},
        {"helper in need of repair", HelperState::needs_repair, "dana@zevra.example", true, false},
        {"helper not installed", HelperState::not_installed, "dana@zevra.example", true, true},
        {"helper still being checked", HelperState::checking, "dana@zevra.example", true, true},
        {"other capitals", HelperState::running, "Dana@zevra.example", true, true},
        {"no helper email", HelperState::running, std::nullopt, true, true},
        {"no token", HelperState::not_installed, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        FakeService service;
        Bench bench(service.base_url());
        {
            auto locked = bench.test.app.state->lock();
            locked->helper_state = c.helper;
            locked->settings.helper_email = c.helper_email;
            if (!c.has_token) locked->token.reset();
        }
        // `sign_out_keeps_helper` is expected true exactly when a token exists and no logout
        // request is expected.
        EXPECT_EQ(sign_out_keeps_helper(bench.test.app), c.has_token && !c.logout) << c.what;

        sign_out(bench.test.app);
        ASSERT_EQ(logout_requests(service), c.logout ? 1u : 0u) << c.what;
        if (c.logout) {
            const auto request = service.requests().back();
            // The logout carries the old token as a bearer header and an empty JSON object as its
            // body.
            EXPECT_EQ(request.headers.at("authorization"), "Bearer token-1") << c.what;
            EXPECT_EQ(request.body, "{}") << c.what;
        }
        EXPECT_FALSE(bench.keychain_item_kept()) << c.what;
        EXPECT_EQ(bench.state().link, LinkState::signed_out) << c.what;
    }
}

TEST(SignOut, ClearsTheAccountAndLeavesTheRestAsItWas) {
    FakeService service;
    Bench bench(service.base_url());
    // Of these pending ids, only the two with the `zevra.reminder` prefix are expected in the
    // cancel list, in pending order. The test id and the foreign id are left scheduled.
    bench.test.notifications.pending_json =
        R"(["zevra.test:1700000000","zevra.reminder:i1:1800000000","other","zevra.reminder:i2:1800000060"])";

    sign_out(bench.test.app);

    const AppData after = bench.state();
    EXPECT_EQ(after.token, std::nullopt);
    // Only email and name are cleared; the helper email and both URLs survive, in memory and in
    // the saved file below.
    EXPECT_EQ(after.settings, (Settings{std::nullopt, std::nullopt, "dana@zevra.example",
                                        service.base_url(), "http://web.test"}));
    EXPECT_EQ(after.link, LinkState::signed_out);
    EXPECT_EQ(after.link_detail, std::nullopt);
    EXPECT_EQ(after.notice, std::nullopt);
    EXPECT_EQ(after.session, std::nullopt);
    EXPECT_TRUE(after.blocks.empty());
    EXPECT_TRUE(after.items.empty());
    EXPECT_FALSE(after.snapshot_loaded);
    EXPECT_EQ(after.snapshot_rev, std::nullopt);
    EXPECT_EQ(after.reminders_upcoming, 0u);
    EXPECT_EQ(after.next_reminder, std::nullopt);
    // What a sign-out leaves alone.
    EXPECT_EQ(after.clock_offset_ms, 2500);
    EXPECT_TRUE(after.hour12);
    EXPECT_EQ(after.helper_state, HelperState::running);
    EXPECT_EQ(after.helper_version, "1.2.3");
    EXPECT_EQ(after.notifications, NotificationPermission::allowed);
    // The handled ledger stays in memory and on disk unchanged.
    EXPECT_EQ(after.handled, (Ledger{{"zevra.reminder:i1:1700000000", 1700000000}}));
    EXPECT_EQ(bench.data.read("reminders.json"), ledger_text);

    const auto saved = nlohmann::json::parse(bench.data.read("settings.json"));
    EXPECT_EQ(saved, (nlohmann::json{{"helper_email", "dana@zevra.example"},
                                     {"api_url", service.base_url()},
                                     {"web_url", "http://web.test"}}));

    EXPECT_FALSE(bench.keychain_item_kept());
    EXPECT_EQ(bench.test.keychain.items.size(), 1u);  // another account's item stays
    // All reminder ids go out in one cancel call, as a single JSON array.
    EXPECT_EQ(bench.test.notifications.cancelled,
              std::vector<std::string>{
                  R"(["zevra.reminder:i1:1800000000","zevra.reminder:i2:1800000060"])"});

    const auto events = bench.test.shell.events();
    ASSERT_EQ(events.size(), 1u);
    const auto view = nlohmann::json::parse(events[0].second);
    EXPECT_EQ(view.at("link"), "signed_out");
    EXPECT_EQ(view.at("email"), nullptr);
    EXPECT_EQ(view.at("session"), nullptr);
    EXPECT_EQ(view.at("blocks"), nlohmann::json::array());
    EXPECT_EQ(view.at("next_reminder"), nullptr);
    EXPECT_EQ(view.at("reminders_upcoming"), 0);
    // The helper loop is woken and the account loop is not.
    EXPECT_TRUE(bench.test.app.state->helper_wake.wait_for(milliseconds(0)));
    EXPECT_FALSE(bench.test.app.state->account_wake.wait_for(milliseconds(0)));
}

TEST(SignOut, CompletesWhateverTheServiceKeychainAndNotificationsAnswer) {
    // This fake service is destroyed at the end of the block, so its base URL no longer has its
    // server behind it by the time the "service down" case uses it.
    std::string closed_base;
    {
        FakeService gone;
        closed_base = gone.base_url();
    }
    // Each case makes one dependency fail or answer badly. Sign-out must still finish with the
    // account cleared and exactly one state event, and only the Keychain refusal leaves a stderr
    // trace.
    const struct {
        const char* what;
        bool service_down;
        std::optional<ScriptedAnswer> logout;
        std::optional<std::int32_t> keychain_refusal;
        std::string pending;
        std::string stderr_text;
    } cases[] = {
        {"service down", true, std::nullopt, std::nullopt, "[]", ""},
        {"logout refused", false, ScriptedAnswer{ScriptedAnswer::Mode::answer, 401, "{}", {}},
         std::nullopt, "[]", ""},
        {"connection dropped", false, ScriptedAnswer{ScriptedAnswer::Mode::drop, 0, "", {}}, std::nullopt,
         "[]", ""},
        {"keychain refuses", false, std::nullopt, -25293, "[]",
         "zevra: keychain delete refused (-25293)\n"},
        {"unreadable pending list", false, std::nullopt, std::nullopt, "not json", ""},
    };
    for (const auto& c : cases) {
        FakeService service;
        if (c.logout) service.script(logout_path, *c.logout);
        // The service in this iteration stays alive even in the "service down" case, where the
        // bench simply points at the closed base instead.
        Bench bench(c.service_down ? closed_base : service.base_url());
        bench.test.keychain.remove_status = c.keychain_refusal;
        bench.test.notifications.pending_json = c.pending;

        ::testing::internal::CaptureStderr();
        sign_out(bench.test.app);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text) << c.what;

        const AppData after = bench.state();
        EXPECT_EQ(after.link, LinkState::signed_out) << c.what;
        EXPECT_EQ(after.token, std::nullopt) << c.what;
        EXPECT_EQ(after.settings.email, std::nullopt) << c.what;
        EXPECT_EQ(bench.test.shell.events().size(), 1u) << c.what;
        // Neither "[]" nor unreadable text yields a reminder id, so no cancel call is made.
        EXPECT_TRUE(bench.test.notifications.cancelled.empty()) << c.what;
    }
}

TEST(SignOut, ASignInCompletingMeanwhileTakesEffectAfterIt) {
    FakeService service;
    Bench bench(service.base_url());
    // The test waits on the keychain's `entered` promise and later fulfils `released`, which holds
    // the sign-out while it is inside the Keychain.
    testing::GatedKeychain keychain;
    keychain.items = bench.test.keychain.items;
    testing::TestApp& t = bench.test;
    // A second `App` shares the bench's state but goes through the gated Keychain, so only calls
    // made through `app` are held.
    App app{Platform{t.shell, t.menu_bar, t.login_item, t.opener, keychain, t.notifications}};
    app.state = t.app.state;

    auto signing_out = std::async(std::launch::async, [&] { sign_out(app); });
    // Waiting here makes the sign-in below start while the sign-out is already inside the
    // Keychain.
    keychain.entered.get_future().wait();
    const Credential credential{"token-new", User{"dana@zevra.example", "Dana"}};
    auto signing_in = std::async(std::launch::async, [&] {
        return complete_sign_in(app, service.base_url(), credential, "dana@zevra.example");
    });
    // The sign-in cannot land while the sign-out holds the account.
    EXPECT_EQ(signing_in.wait_for(milliseconds(300)), std::future_status::timeout);
    // Releasing the gate lets sign-out finish; the sign-in then lands, so its token, link and
    // email are what remain.
    keychain.released.set_value();
    signing_out.get();
    ASSERT_TRUE(signing_in.get().ok());

    const AppData after = bench.state();
    EXPECT_EQ(after.token, "token-new");
    EXPECT_EQ(after.link, LinkState::connected);
    EXPECT_EQ(after.settings.email, "dana@zevra.example");
    // The Keychain holds the new token, so the sign-out's delete did not remove the item the
    // sign-in wrote.
    EXPECT_EQ((keychain.items[{bundle_id, service.base_url()}]), "token-new");
}

}  // namespace
}  // namespace zevra
