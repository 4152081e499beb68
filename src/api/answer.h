#pragma once
// Turning what came back from the service into its JSON value or an ApiError.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/api_error.h"
#include "api/http_client.h"

namespace zevra {

// The body as one JSON value: the whole text, only white space after it, at
// most 128 levels of nested arrays and objects, the last of duplicate keys,
// and numbers beyond a double read as parse_json_document reads them.
std::optional<nlohmann::json> parse_answer_json(std::string_view body);

// The JSON value of a 2xx answer, or the ApiError that every other outcome
// (no answer, a body that is not JSON, a status outside 2xx) stands for.
ApiResult<nlohmann::json> judge_answer(const HttpExchange& exchange);

}  // namespace zevra
