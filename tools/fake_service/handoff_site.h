#pragma once
// The web site's part of the browser hand-off: the connect page, where the
// demo account connects the app or declines, and the one-time codes it hands out,
// each bound to the challenge it was made for.

#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "demo_answers.h"

namespace zevra::fake {

class HandoffSite {
public:
    // GET /app/connect?client=…&port=…&state=…&challenge=…: a page whose
    // "Connect" link (id "continue") sends the browser to the app's
    // callback with a fresh code and whose "Decline" link (id "decline")
    // sends it there with error=access_denied.
    DemoAnswer connect_page(const std::string& query);

    // The redeem request's body: the Credential when the code is known and
    // SHA-256 of the verifier is its challenge (RFC 7636, S256). A code is
    // good for one attempt.
    DemoAnswer redeem(const nlohmann::json& body);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> challenges_;  // code → challenge
};

}  // namespace zevra::fake
