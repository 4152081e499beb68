#pragma once
// One call of an application command from the page, as the shell hands it to
// the dispatcher.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace zevra {

// The answer of a call: the value as JSON text, or the failure text.
using CommandAnswer = std::function<void(Result<std::string>)>;

struct CommandCall {
    std::string name;
    nlohmann::json args;  // the page's argument object
    CommandAnswer answer;  // called exactly once, from any thread
};

// JSON text that is answered as it is (the StateView of `get_state`).
struct RawJson {
    std::string text;
};

}  // namespace zevra
