#include "helper/knock/age_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zevra {

std::string format_age(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // negative or NaN
    const double rounded = std::round(seconds);
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    // 2^63 is the first double past the range; everything from there saturates.
    const std::int64_t whole =
        rounded >= 9223372036854775808.0 ? largest : static_cast<std::int64_t>(rounded);
    if (whole < 60) return std::to_string(whole) + "s";
    const std::int64_t minutes = whole / 60;
    if (whole < 3600) return std::to_string(minutes) + "m";
    const std::int64_t hours = whole / 3600;
    if (minutes % 60 == 0) return std::to_string(hours) + "h";
    return std::to_string(hours) + "h " + std::to_string(minutes % 60) + "m";
}

}  // namespace zevra
