/*
 * Answers the fake service's requests for a demo account. demo_answer routes by method and by the
 * path without its query string. GET serves the connect page and the other site pages; login and
 * handoff redemption need no token; the me, focus-state and snapshot JSON need the demo bearer
 * token. Errors come back as a detail object with an HTTP status. Session and item times are
 * measured from one epoch fixed at first use, so they stay put between requests.
 */
#include "demo_answers.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "fake_service.h"
#include "handoff_site.h"
#include "site_pages.h"

namespace zevra::fake {
namespace {

using nlohmann::json;
using std::chrono::minutes;
using std::chrono::system_clock;

// Sent as rev in both the snapshot and the me answer.
constexpr int demo_rev = 7;

// Whole seconds in UTC with a Z suffix; the 32-byte buffer fits the 20-character result.
std::string utc_text(system_clock::time_point when) {
    const std::time_t seconds = system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// An item due at `when`, dated and timed in local time, with one reminder at
// that moment.
json demo_item(const std::string& id, const std::string& title, system_clock::time_point when) {
    // The item's date and start minute are in local time, while its reminder is written in UTC.
    const std::time_t seconds = system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return {{"id", id},
            {"title", title},
            {"date", date},
            {"start", local.tm_hour * 60 + local.tm_min},
            {"reminders", json::array({utc_text(when)})},
            {"done", false},
            {"cancelled", nullptr}};
}

// The moment the demo account's answers are measured from: the service's first
// request. Like the real service, the demo keeps its session and items where
// they are between requests, so a client sees a change only when one happens.
system_clock::time_point demo_epoch() {
    // A function-local static is initialised once, so the first call fixes the epoch for the whole
    // process.
    static const system_clock::time_point epoch = system_clock::now();
    return epoch;
}

json focus_state() {
    const auto now = system_clock::now();
    const auto epoch = demo_epoch();
    // now follows the real clock, while the session started twelve minutes before the epoch with a
    // 25-minute plan, so its plan runs out 13 minutes after the epoch.
    return {{"now", utc_text(now)},
            {"session",
             {{"id", "session-1"},
              {"itemId", "item-report"},
              {"itemTitle", "Write the quarterly report"},
              {"startedAt", utc_text(epoch - minutes(12))},
              {"planned", 25},
              {"pausedMs", 0},
              {"pausedAt", nullptr},
              {"endedAt", nullptr}}},
            {"guards", json::array({{{"id", "guard-social"}, {"name", "Social media"}},
                                    {{"id", "guard-news"}, {"name", "News sites"}}})},
            {"held",
             {{"guard-social", {{"locked", true}, {"onDuty", true}}},
              {"guard-news", {{"locked", false}, {"onDuty", true}}}}}};
}

// Items fall due 2 and 10 minutes after the epoch; the first shares its id and title with the
// running session.
json snapshot() {
    const auto epoch = demo_epoch();
    return {{"rev", demo_rev},
            {"items",
             {{"a", demo_item("item-report", "Write the quarterly report", epoch + minutes(2))},
              {"b", demo_item("item-call", "Call the printer", epoch + minutes(10))}}}};
}

json me() {
    return {{"email", demo_email}, {"rev", demo_rev}, {"preferences", {{"hour12", false}}}};
}

}  // namespace

DemoAnswer detail(int status, const std::string& text) {
    return {status, json{{"detail", text}}.dump()};
}

json demo_credential() {
    return {{"token", demo_token}, {"user", {{"email", demo_email}, {"name", demo_name}}}};
}

DemoAnswer demo_answer(const ReceivedRequest& request, HandoffSite& site) {
    // npos when there is no query, in which case substr keeps the whole path.
    const auto question = request.path.find('?');
    const std::string path = request.path.substr(0, question);
    if (path == "/app/connect" && request.method == "GET") {
        // Passes only what follows the question mark, or an empty string.
        return site.connect_page(question == std::string::npos ? std::string()
                                                               : request.path.substr(question + 1));
    }
    if (request.method == "GET") {
        if (auto page = site_page(path)) return *page;
    }
    const bool post = request.method == "POST";
    // Parsing without exceptions yields a discarded value on bad JSON, which the is_object check
    // below rejects.
    const json body = json::parse(request.body, nullptr, /*allow_exceptions=*/false);

    if (path == "/api/auth/login/" && post) {
        const bool matches = body.is_object() && body.value("email", json()) == demo_email &&
                             body.value("password", json()) == demo_password;
        if (!matches) return detail(400, "Wrong email or password.");
        return {200, demo_credential().dump()};
    }
    if (path == "/api/auth/handoff/redeem/" && post) return site.redeem(body);

    const auto authorization = request.headers.find("authorization");
    // The header is looked up under its lowercase name and must be exactly Bearer followed by the
    // demo token.
    const bool signed_in = authorization != request.headers.end() &&
                           authorization->second == std::string("Bearer ") + demo_token;
    // Logout answers before any token check, so it succeeds signed in or not.
    if (path == "/api/auth/logout/" && post) return {200, "{}"};
    const bool known =
        path == "/api/auth/me/" || path == "/api/focus/state/" || path == "/api/snapshot/";
    // The order decides the status: an unknown path is 404 even when posted, and a known one
    // posted is 405 even without a token. Only after these is a missing token 401.
    if (!known) return detail(404, "Not found.");
    if (post) return detail(405, "Method not allowed.");
    if (!signed_in) return detail(401, "Your session has ended.");
    if (path == "/api/auth/me/") return {200, me().dump()};
    if (path == "/api/focus/state/") return {200, focus_state().dump()};
    // Only the snapshot path reaches here.
    return {200, snapshot().dump()};
}

}  // namespace zevra::fake
