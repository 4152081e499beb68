#include "util/json_integer.h"

#include <limits>

namespace zevra {

std::optional<std::int64_t> json_int64(const nlohmann::json& value) {
    // The reader keeps digits-only numbers as integers (unsigned when not
    // negative) and everything with a fraction, an exponent or out of the
    // 64-bit ranges as floating point.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

}  // namespace zevra
