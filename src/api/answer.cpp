/*
 * Turns one HTTP exchange into its JSON value or an ApiError. Transport failures are checked
 * first, then a body that does not parse, then a status outside 2xx, whose message refusal_for
 * picks by status class. The service's detail text reaches the user only for 401 and for plain
 * refusals; 429 and 5xx always get fixed wording.
 */
#include "api/answer.h"

#include "util/json_document.h"

namespace zevra {
namespace {

using nlohmann::json;

bool is_success(long status) { return status >= 200 && status <= 299; }

// The member `detail` when the value is an object and it is a non-empty string.
std::optional<std::string> detail_of(const json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto found = value.find("detail");
    if (found == value.end() || !found->is_string()) return std::nullopt;
    auto detail = found->get<std::string>();
    // An empty detail counts as none, so a 401 whose detail is "" still says "You were signed
    // out."
    if (detail.empty()) return std::nullopt;
    return detail;
}

ApiError refusal_for(long status, const json& value) {
    const auto detail = detail_of(value);
    if (status == 401) {
        return {ApiErrorKind::Unauthorized, detail ? *detail : "You were signed out."};
    }
    if (status == 429) {
        return {ApiErrorKind::Refused, "Too many attempts. Try again in a few minutes."};
    }
    if (status >= 500 && status <= 599) {
        return {ApiErrorKind::ServerTrouble, "The server had a problem."};
    }
    return {ApiErrorKind::Refused, refusal_text(detail)};
}

}  // namespace

std::optional<json> parse_answer_json(std::string_view body) {
    return parse_json_document(body);
}

ApiResult<json> judge_answer(const HttpExchange& exchange) {
    switch (exchange.failure) {
        case HttpExchange::Failure::timeout:
            return ApiError{ApiErrorKind::Transport, "The server did not answer in time."};
        case HttpExchange::Failure::no_answer:
            return ApiError{ApiErrorKind::Transport, "No connection."};
        case HttpExchange::Failure::none:
            break;
    }
    // The body is parsed before the status is checked, so an error page that is not JSON becomes
    // ServerTrouble rather than a refusal: a 502 with an HTML body reads "The server is not
    // reachable right now."
    auto value = parse_answer_json(exchange.body);
    if (!value) {
        return ApiError{ApiErrorKind::ServerTrouble,
                        is_success(exchange.status) ? "The server sent something unreadable."
                                                    : "The server is not reachable right now."};
    }
    if (!is_success(exchange.status)) return refusal_for(exchange.status, *value);
    return std::move(*value);
}

}  // namespace zevra
