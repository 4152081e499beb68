#pragma once
// The demo account's answers, with every time relative to now.

#include <string>

namespace zevra::fake {

struct ReceivedRequest;

struct DemoAnswer {
    int status;
    std::string body;
};

DemoAnswer demo_answer(const ReceivedRequest& request);

}  // namespace zevra::fake
