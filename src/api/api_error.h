#pragma once
// The failure of one request to the service: a kind, which only the account
// sync loop looks at, and one sentence for the user.

#include <optional>
#include <string>
#include <utility>
#include <variant>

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
class [[nodiscard]] ApiResult {
public:
    ApiResult(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    ApiResult(ApiError error) : content_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(content_); }
    const T& value() const& { return std::get<0>(content_); }
    T&& value() && { return std::get<0>(std::move(content_)); }
    const ApiError& error() const { return std::get<1>(content_); }

private:
    std::variant<T, ApiError> content_;
};

// The service's own reason when it gave a non-empty one, else the plain
// "That was not accepted.".
std::string refusal_text(const std::optional<std::string>& detail);

}  // namespace zevra
