#pragma once
// Pins the local time zone for one test and puts the old one back afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zevra::testing {

class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// US Eastern time as a POSIX rule, so no time zone database is needed:
// clocks go forward on 2026-03-08 at 2:00 and back on 2026-11-01 at 2:00.
inline constexpr const char* eastern_zone = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace zevra::testing
