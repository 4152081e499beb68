#pragma once
// RFC 3339 time texts for test fixtures.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "state/time_text.h"

namespace zevra::testing {

// The UTC text of a moment given in milliseconds since the epoch.
inline std::string time_text_at_millis(std::int64_t millis) {
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis % 1000));
    return std::string(text) + fraction;
}

// `when` minus `seconds_ago`, to the millisecond.
inline std::string time_text_before(Instant when, double seconds_ago) {
    return time_text_at_millis(unix_millis(when) - static_cast<std::int64_t>(seconds_ago * 1000));
}

}  // namespace zevra::testing
