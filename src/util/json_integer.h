#pragma once
// The one rule for integers in the JSON the app reads: a whole number written
// with an optional minus sign and digits, within the signed 64-bit range.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace zevra {

// The value as a signed 64-bit integer; nothing for a number written with a
// fraction or an exponent (5.0, 1e3), one beyond the signed 64-bit range
// (9223372036854775808), or a value of any other JSON type.
std::optional<std::int64_t> json_int64(const nlohmann::json& value);

}  // namespace zevra
