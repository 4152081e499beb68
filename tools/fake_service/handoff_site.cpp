/*
 * Serves the hand-off's connect page and redeems its codes. connect_page validates the link's
 * port, state and challenge, mints a random code stored against the challenge, and links back to
 * the app's loopback callback. redeem later removes that code and checks the verifier against the
 * stored challenge. challenges_ is shared between threads under mutex_.
 */
#include "handoff_site.h"

#include <cstdio>
#include <random>

#include "browser/handoff.h"
#include "fake_service.h"
#include "site_pages.h"

namespace zevra::fake {
namespace {

// Splits on '&' without percent-decoding; pieces without '=' are dropped and a repeated key keeps
// its last value, e.g. "port=5&x&port=6" gives port 6.
std::map<std::string, std::string> query_values(const std::string& query) {
    std::map<std::string, std::string> values;
    std::size_t at = 0;
    while (at <= query.size()) {
        const auto end = std::min(query.find('&', at), query.size());
        const std::string piece = query.substr(at, end - at);
        const auto equals = piece.find('=');
        if (equals != std::string::npos) values[piece.substr(0, equals)] = piece.substr(equals + 1);
        at = end + 1;
    }
    return values;
}

// State and challenge are base64url; anything else is not a link the app made
// (and would not be safe to put into the page as it is).
bool is_base64url(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool is_port(const std::string& text) {
    // Allowing at most five digits keeps stoi from overflowing; "0" and "70000" are rejected.
    if (text.empty() || text.size() > 5) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int port = std::stoi(text);
    return port > 0 && port <= 65535;
}

// Four 32-bit draws, each written as eight hex digits, give a 32-character code.
std::string fresh_code() {
    std::random_device random;
    std::string code;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", random());
        code += part;
    }
    return code;
}

constexpr char connect_title[] = "Connect Zevra";

}  // namespace

DemoAnswer HandoffSite::connect_page(const std::string& query) {
    auto values = query_values(query);
    // operator[] yields empty strings for missing keys, which then fail validation; the client
    // value is never read.
    const std::string port = values["port"], state = values["state"],
                      challenge = values["challenge"];
    if (!is_port(port) || !is_base64url(state) || !is_base64url(challenge)) {
        return html_page(400, connect_title, "<h1>This connect link is not valid.</h1>");
    }
    // Each valid visit stores a new code; codes leave challenges_ only when redeemed.
    const std::string code = fresh_code();
    {
        std::lock_guard lock(mutex_);
        challenges_[code] = challenge;
    }
    const std::string callback = "http://127.0.0.1:" + port + "/callback?state=" + state;
    return html_page(200, connect_title,
                     std::string("<h1>Connect the Zevra desktop app</h1><p>Signed in as ") +
                         demo_name + " (" + demo_email + ").</p><p>" +
                         "<a id=\"continue\" href=\"" + callback + "&amp;code=" + code +
                         "\">Connect</a> " + "<a id=\"decline\" href=\"" + callback +
                         "&amp;error=access_denied\">Decline</a></p>");
}

DemoAnswer HandoffSite::redeem(const nlohmann::json& body) {
    const auto text = [&](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string()
                   ? body[key].get<std::string>()
                   : std::string();
    };
    const std::string code = text("code"), verifier = text("verifier");
    if (code.empty() || verifier.empty()) {
        return detail(400, "That sign-in link is no longer valid.");
    }

    std::string challenge;
    {
        std::lock_guard lock(mutex_);
        const auto found = challenges_.find(code);
        if (found == challenges_.end()) {
            return detail(400, "That sign-in code is not valid or was already used.");
        }
        // The code is erased before the verifier is checked, so a wrong verifier also uses it up.
        challenge = found->second;
        challenges_.erase(found);
    }
    if (pkce_challenge(verifier) != challenge) {
        return detail(400, "That sign-in could not be verified.");
    }
    return {200, demo_credential().dump()};
}

}  // namespace zevra::fake
