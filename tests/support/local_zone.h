#pragma once
// Pins the local time zone for one test and puts the old one back afterwards.

#include <ctime>
#include <optional>

#include "scoped_env.h"

namespace zevra::testing {

class LocalZone {
public:
    explicit LocalZone(const char* zone) : tz_(std::in_place, "TZ", zone) { tzset(); }
    ~LocalZone() {
        tz_.reset();
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<ScopedEnv> tz_;
};

// US Eastern time as a POSIX rule, so no time zone database is needed:
// clocks go forward on 2026-03-08 at 2:00 and back on 2026-11-01 at 2:00.
inline constexpr const char* eastern_zone = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace zevra::testing
