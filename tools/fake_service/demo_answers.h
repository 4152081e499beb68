#pragma once
// The demo account's answers, with every time relative to the service's first
// request (the service's clock in "now" excepted).

#include <string>

#include <nlohmann/json.hpp>

namespace zevra::fake {

class HandoffSite;
struct ReceivedRequest;

struct DemoAnswer {
    int status;
    std::string body;
    std::string content_type = "application/json";
};

// What the service (and its web site, for the browser hand-off) answers.
DemoAnswer demo_answer(const ReceivedRequest& request, HandoffSite& site);

// A JSON answer carrying only a detail text.
DemoAnswer detail(int status, const std::string& text);

// The demo account's sign-in.
nlohmann::json demo_credential();

}  // namespace zevra::fake
