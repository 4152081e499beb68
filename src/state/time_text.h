#pragma once
// Time texts from the service and the helper: parsing and ages.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zevra {

// A point in time: seconds since the Unix epoch (negative before it) and the
// nanoseconds within that second.
struct Instant {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;  // 0 ..= 999'999'999
    auto operator<=>(const Instant&) const = default;
};

// The system clock now.
Instant instant_now();

// Whole milliseconds since the epoch, the sub-millisecond part dropped toward
// the past.
std::int64_t unix_millis(Instant instant);

// RFC 3339 with its offset; else three offset-less forms in local time (TZ).
std::optional<Instant> parse_timestamp(std::string_view text);

// `to` minus `from` in whole milliseconds, truncated toward zero (saturating).
std::int64_t millis_between(Instant from, Instant to);

// Seconds from `then` to `now`, truncated toward zero to whole milliseconds.
double age_seconds(Instant now, Instant then);

}  // namespace zevra
