#pragma once
// The demo account's answers, with every time relative to the service's first
// request (the service's clock in "now" excepted).

#include <string>

namespace zevra::fake {

struct ReceivedRequest;

struct DemoAnswer {
    int status;
    std::string body;
};

DemoAnswer demo_answer(const ReceivedRequest& request);

}  // namespace zevra::fake
