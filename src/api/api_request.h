#pragma once
// One request to the service's HTTP API, turned into the record the caller
// expects or an ApiError. Never touches AppState: callers copy the client,
// the API base URL and the token out of it first.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "api/api_error.h"
#include "api/http_client.h"
#include "api/records.h"
#include "api/records_json.h"

namespace zevra {

enum class HttpMethod { GET, POST };

// Sends the request and gives the JSON value of a 2xx answer, or the
// ApiError of every other outcome. `path` is appended to `api_base` as it is;
// `token` goes out as a bearer authorization; `body` as compact JSON with its
// object keys in ascending byte order.
ApiResult<nlohmann::json> api_exchange(const HttpClient& http, const std::string& api_base,
                                       HttpMethod method, const std::string& path,
                                       const std::optional<std::string>& token,
                                       const std::optional<nlohmann::json>& body);

// api_exchange, then the 2xx value read as a Record; a value that does not
// fit is "The server sent something unreadable.".
template <class Record>
ApiResult<Record> api_request(const HttpClient& http, const std::string& api_base,
                              HttpMethod method, const std::string& path,
                              const std::optional<std::string>& token,
                              const std::optional<nlohmann::json>& body) {
    auto answer = api_exchange(http, api_base, method, path, token, body);
    if (!answer) return answer.error();
    auto record = read_record<Record>(answer.value());
    if (!record)
        return ApiError{ApiErrorKind::ServerTrouble, "The server sent something unreadable."};
    return std::move(*record);
}

// A sign-in request: POST without a token, answered with a Credential.
ApiResult<Credential> request_credential(const HttpClient& http, const std::string& api_base,
                                         const std::string& path, const nlohmann::json& body);

}  // namespace zevra
