// The browser sign-in end to end against the local fake service, which plays
// the web site too; the opener plays the user's browser.

#include "browser/sign_in_browser.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "api/http_client.h"
#include "browser/handoff.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "lib/config.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using fake::FakeService;
using fake::ScriptedAnswer;
using namespace std::chrono_literals;

// The fake service's redeem endpoint. The tests script or unscript its answer and look for it
// among the recorded requests.
constexpr const char* redeem_path = "/api/auth/handoff/redeem/";

// What the browser tab ended up showing.
struct TabPage {
    // The status of the page the app answered with, or 0 when the tab never loaded.
    long status = 0;
    std::string html;
};

// Fetches the connect page, follows its "continue" or "decline" link to the
// app's callback and keeps the page the app answers with.
class Browser {
public:
    // link_id_ chooses which anchor on the connect page the visit follows, matched by its id
    // attribute, such as "continue" or "decline".
    explicit Browser(std::string link_id) : link_id_(std::move(link_id)) {}
    // Joins the visit thread so it never outlives the promise and client it uses.
    ~Browser() {
        if (visit_.joinable()) visit_.join();
    }

    void open(const std::string& url) {
        // The visit runs on its own thread because the opener hook fires while the sign-in is
        // still waiting for the callback the visit will send. The promise receives the page when
        // the visit finishes.
        visit_ = std::thread([this, url] { shown_.set_value(visit(url)); });
    }

    // Callable once per Browser, since a promise gives its future only once. It waits up to 60
    // seconds, then reports status 0 with a note.
    TabPage page() {
        auto shown = shown_.get_future();
        if (shown.wait_for(60s) != std::future_status::ready) return {0, "the tab never loaded"};
        return shown.get();
    }

private:
    TabPage visit(const std::string& url) {
        const HttpExchange connect = http_.perform({"GET", url, {}, std::nullopt});
        std::smatch found;
        // Captures the href of the anchor whose id is link_id_, and only when the href follows the
        // id directly.
        const std::regex link("id=\"" + link_id_ + "\" href=\"([^\"]*)\"");
        // A failed fetch or a page without the link returns the connect page's status, with its
        // body kept as the tab text.
        if (connect.status != 200 || !std::regex_search(connect.body, found, link)) {
            return {connect.status, "no link on the connect page: " + connect.body};
        }
        // The href comes out of HTML, so its "&amp;" separators are turned back into '&' before
        // the query reaches the app's callback.
        const std::string callback = std::regex_replace(found[1].str(), std::regex("&amp;"), "&");
        const HttpExchange tab = http_.perform({"GET", callback, {}, std::nullopt});
        return {tab.status, tab.body};
    }

    std::string link_id_;
    HttpClient http_{2000ms, 60000ms};
    std::promise<TabPage> shown_;
    std::thread visit_;
};

class SignInBrowser : public ::testing::Test {
protected:
    // The service plays both the API and the web site, so both bases point at it. Starting signed
    // out at snapshot revision 4 gives the failure tests fixed values to check afterwards.
    void SetUp() override {
        AppData data;
        data.data_dir = data_dir.path();
        data.api_base = service.base_url();
        data.web_base = service.base_url();
        data.http = std::make_shared<HttpClient>(2000ms, 20000ms);
        data.link = LinkState::signed_out;
        data.snapshot_rev = 4;
        test.start(std::move(data));
    }

    // Each URL the app opens is handed to this browser, which starts its visit at once.
    void browse_with(Browser& browser) {
        test.opener.on_open = [&browser](const std::string& url) { browser.open(url); };
    }

    AppState& state() { return *test.app.state; }

    FakeService service;
    testing::TestApp test;
    testing::TempDir data_dir;
};

TEST_F(SignInBrowser, ContinuingOnTheWebSiteSignsInAndShowsTheWindow) {
    Browser browser("continue");
    browse_with(browser);

    // Blocks until the whole handoff ends, while the browser's visit runs on its own thread.
    const auto result = sign_in_browser(test.app);
    ASSERT_TRUE(result.ok()) << result.error();

    const TabPage tab = browser.page();
    EXPECT_EQ(tab.status, 200);
    EXPECT_NE(tab.html.find("<h1>Connected</h1><p>You can close this tab.</p>"), std::string::npos)
        << tab.html;

    const auto opened = test.opener.urls();
    // Exactly one URL was opened: the connect page, with client and port in its query.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with(service.base_url() + "/app/connect?client=mac&port="))
        << opened[0];

    // The redeem carried the callback's code and the verifier whose digest
    // the fake web site checked.
    const auto requests = service.requests();
    // The service sees the browser's fetch of the connect page and then the redeem.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, redeem_path);
    const auto body = nlohmann::json::parse(requests[1].body);
    // 43 characters is the verifier length that the key maker produces.
    EXPECT_EQ(body["verifier"].get<std::string>().size(), 43u);

    // The token is stored in the keychain under the bundle id and the service's base URL.
    EXPECT_EQ(test.keychain.items.at({bundle_id, service.base_url()}), fake::demo_token);
    {
        // State is read under its lock, and the block releases the lock before the shell checks.
        auto locked = state().lock();
        EXPECT_EQ(locked->token, fake::demo_token);
        EXPECT_EQ(locked->link, LinkState::connected);
        EXPECT_EQ(locked->settings.email, fake::demo_email);
    }
    const auto events = test.shell.events();
    ASSERT_EQ(events.size(), 1u);
    // Exactly one event reaches the shell, it carries the connected link state, and the window is
    // shown.
    EXPECT_NE(events[0].second.find(R"("link":"connected")"), std::string::npos);
    const auto calls = test.shell.window_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "show"), calls.end());
}

TEST_F(SignInBrowser, ASecondSignInCancelsTheOneWaiting) {
    std::promise<void> first_opened;
    Browser browser("continue");
    // The open counter lives in the mutable lambda, so only the second sign-in's URL is visited
    // and the first tab is left hanging.
    test.opener.on_open = [&, opens = 0](const std::string& url) mutable {
        if (++opens == 1) {
            first_opened.set_value();  // the user never comes back to this tab
        } else {
            browser.open(url);
        }
    };

    // The first sign-in runs on another thread because it blocks on a callback that never comes.
    auto first = std::async(std::launch::async, [&] { return sign_in_browser(test.app); });
    // Waiting for the first open makes sure the first sign-in is already waiting before the second
    // one starts.
    ASSERT_EQ(first_opened.get_future().wait_for(60s), std::future_status::ready);

    // The second call must end the first with "Cancelled" and still finish on its own.
    const auto second = sign_in_browser(test.app);
    EXPECT_TRUE(second.ok()) << second.error();
    ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
    const auto first_result = first.get();
    ASSERT_FALSE(first_result.ok());
    EXPECT_EQ(first_result.error(), "Cancelled");
    EXPECT_NE(browser.page().html.find("<h1>Connected</h1>"), std::string::npos);
}

TEST_F(SignInBrowser, FailuresShowOnTheTabAndChangeNoSignInState) {
    struct Case {
        const char* name;
        std::string link_id;
        std::optional<ScriptedAnswer> redeem_answer;
        std::optional<std::int32_t> keychain_add_status;
        std::string result;
        std::string tab_message;
    };
    // Each case fails at a different point: the user declines, the redeem answers 401 with or
    // without a detail, or the keychain refuses the token. The detail comes back unchanged in the
    // result but escaped on the tab.
    const std::vector<Case> cases = {
        {"declined", "decline", {}, {}, "Cancelled", "You can close this tab."},
        {"unauthorized with a detail", "continue",
         ScriptedAnswer{ScriptedAnswer::Mode::answer, 401,
                        R"({"detail":"This Google account has no Zevra <account>."})"},
         {}, "This Google account has no Zevra <account>.",
         "This Google account has no Zevra &lt;account&gt;. You can close this tab."},
        {"unauthorized without a detail", "continue",
         ScriptedAnswer{ScriptedAnswer::Mode::answer, 401, "{}"}, {}, "You were signed out.",
         "You were signed out. You can close this tab."},
        {"keychain refusal", "continue", {}, -25293,
         "The Keychain refused to store the sign-in (-25293).",
         "The Keychain refused to store the sign-in (-25293). You can close this tab."},
    };
    // All cases share one app and one service, so the state checks after each case show that a
    // failure leaves nothing behind for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a scripted answer clear any answer left by an earlier case.
        if (c.redeem_answer) {
            service.script(redeem_path, *c.redeem_answer);
        } else {
            service.unscript(redeem_path);
        }
        // A set status makes the fake keychain's add report it, and the error text quotes that
        // status.
        test.keychain.add_status = c.keychain_add_status;
        Browser browser(c.link_id);
        browse_with(browser);

        const auto result = sign_in_browser(test.app);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.result);
        const TabPage tab = browser.page();
        // The tab still loads with status 200, and the failure is told in the page's text.
        EXPECT_EQ(tab.status, 200);
        EXPECT_NE(tab.html.find("<h1>Not connected</h1><p>" + c.tab_message + "</p>"),
                  std::string::npos)
            << tab.html;

        auto locked = state().lock();
        EXPECT_EQ(locked->link, LinkState::signed_out);
        EXPECT_EQ(locked->token, std::nullopt);
        EXPECT_EQ(locked->settings.email, std::nullopt);
        EXPECT_EQ(locked->snapshot_rev, 4);
    }
    // Across all cases nothing was stored, no event was sent, no window call was made and no
    // settings file was written.
    EXPECT_TRUE(test.keychain.items.empty());
    EXPECT_TRUE(test.shell.events().empty());
    EXPECT_TRUE(test.shell.window_calls().empty());
    EXPECT_FALSE(std::filesystem::exists(data_dir / "settings.json"));
}

// Holds the process to the file descriptors it has open now, so the next
// one asked for is refused (EMFILE).
class NoFreeFileDescriptor {
public:
    // Finds the lowest free descriptor by duplicating stderr and closing the copy, then lowers the
    // soft limit to that number. For example, with descriptors 0 to 5 open, dup returns 6, and a
    // limit of 6 refuses any new descriptor. The hard limit is left as it was.
    NoFreeFileDescriptor() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowest_free = ::dup(STDERR_FILENO);
        ::close(lowest_free);
        rlimit held = saved_;
        held.rlim_cur = static_cast<rlim_t>(lowest_free);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &held), 0);
    }
    // Restoring the saved limits lets later tests open files and sockets again.
    ~NoFreeFileDescriptor() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // Copying is deleted, so the limits are restored exactly once.
    NoFreeFileDescriptor(const NoFreeFileDescriptor&) = delete;
    NoFreeFileDescriptor& operator=(const NoFreeFileDescriptor&) = delete;

private:
    rlimit saved_{};
};

TEST_F(SignInBrowser, ATimeOutOrAListenerThatCannotOpenEndsWithItsTextAndChangesNothing) {
    struct Case {
        const char* name;
        bool listener_opens;
        std::string result;
    };
    const Case cases[] = {
        {"nothing comes back", true, "Sign-in timed out. Try again."},
        {"no listener", false, "Could not start the sign-in."},
    };
    // Running it here, outside the held limit, means the no-listener case fails at opening the
    // listener rather than at making keys.
    make_handoff_keys();  // the digest library reads its configuration on first use
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens are counted per case, since the opener's list keeps growing across cases.
        const std::size_t opened_before = test.opener.urls().size();
        Result<void> result = fail("not run");
        if (c.listener_opens) {
            result = sign_in_browser_within(test.app, {.wait = 200ms});  // the tab never returns
        } else {
            // The limit holds only inside this block, and its destructor restores it before the
            // checks below.
            NoFreeFileDescriptor held;
            result = sign_in_browser_within(test.app, {.wait = 200ms});
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.result);
        // The connect page opens only once the listener is there.
        EXPECT_EQ(test.opener.urls().size() - opened_before, c.listener_opens ? 1u : 0u);
        EXPECT_EQ(state().lock()->link, LinkState::signed_out);
    }
    // No browser visits the opened URL in this test, so not even the connect page reached the
    // service.
    EXPECT_TRUE(service.requests().empty());  // nothing was redeemed
    EXPECT_TRUE(test.keychain.items.empty());
    EXPECT_TRUE(test.shell.events().empty());
    EXPECT_TRUE(test.shell.window_calls().empty());
}

}  // namespace
}  // namespace zevra
