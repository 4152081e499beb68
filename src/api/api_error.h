#pragma once
// The failure of one request to the service: a kind, which only the account
// sync loop looks at, and one sentence for the user.

#include <optional>
#include <string>

#include "util/result.h"

namespace zevra {

enum class ApiErrorKind {
    Transport,      // no answer at all
    Unauthorized,   // the service rejected the sign-in token
    Refused,        // the service refused the request
    ServerTrouble,  // the service failed or sent something unusable
};

struct ApiError {
    ApiErrorKind kind;
    std::string message;
    bool operator==(const ApiError&) const = default;
};

// A record of the service, or the ApiError that took its place.
template <class T>
using ApiResult = Expected<T, ApiError>;

// The service's own reason when it gave a non-empty one, else the plain
// "That was not accepted.".
std::string refusal_text(const std::optional<std::string>& detail);

}  // namespace zevra
