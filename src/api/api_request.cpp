/*
 * Builds an HttpRequest from the method, base URL, path, optional bearer token and optional JSON
 * body, sends it through the shared client and hands the exchange to judge_answer.
 * request_credential is the tokenless POST form of the typed api_request template.
 */
#include "api/api_request.h"

#include <algorithm>

#include "api/answer.h"

namespace zevra {
namespace {

// A header value may not carry control characters: a token with a line
// break would otherwise add headers of its own.
bool fits_header(const std::string& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

}  // namespace

ApiResult<nlohmann::json> api_exchange(const HttpClient& http, const std::string& api_base,
                                       HttpMethod method, const std::string& path,
                                       const std::optional<std::string>& token,
                                       const std::optional<nlohmann::json>& body) {
    HttpRequest request;
    request.method = method == HttpMethod::POST ? "POST" : "GET";
    request.url = api_base + path;
    if (token) {
        // A token holding a control character is refused before anything is sent, and reported
        // with the same Transport error as a lost connection.
        if (!fits_header(*token)) return ApiError{ApiErrorKind::Transport, "No connection."};
        request.headers.push_back("authorization: Bearer " + *token);
    }
    if (body) {
        request.headers.push_back("content-type: application/json");
        // Invalid UTF-8 inside the body's strings is replaced rather than thrown on, so building
        // the body text cannot fail here.
        request.body = body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return judge_answer(http.perform(request));
}

ApiResult<Credential> request_credential(const HttpClient& http, const std::string& api_base,
                                         const std::string& path, const nlohmann::json& body) {
    return api_request<Credential>(http, api_base, HttpMethod::POST, path, std::nullopt, body);
}

}  // namespace zevra
