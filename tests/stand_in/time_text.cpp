// A stand-in for the time texts, compiled only while src/state/time_text.cpp
// is not in the tree: the menu-bar tests need RFC 3339 times and the clock.
// Delete this file once the real time texts are in.
#include "state/time_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace zevra {

Instant instant_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    return Instant{seconds.count(), static_cast<std::int32_t>(nanos.count())};
}

std::optional<Instant> parse_timestamp(std::string_view text) {
    const std::string copy(text);
    std::tm fields{};
    int consumed = 0;
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec,
                    &consumed) != 6 ||
        consumed != 19) {
        return std::nullopt;
    }
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    std::size_t at = 19;
    std::int32_t nanos = 0;
    if (at < copy.size() && copy[at] == '.') {
        std::int32_t scale = 100'000'000;
        for (++at; at < copy.size() && copy[at] >= '0' && copy[at] <= '9'; ++at, scale /= 10) {
            nanos += (copy[at] - '0') * scale;
        }
    }
    if (copy.substr(at) != "Z") return std::nullopt;
    return Instant{static_cast<std::int64_t>(timegm(&fields)), nanos};
}

}  // namespace zevra
