#include "state/time_text.h"

#include <array>
#include <chrono>
#include <ctime>

#include "util/saturating.h"
#include "util/unicode.h"

namespace zevra {
namespace {

constexpr std::int64_t seconds_per_day = 86'400;
constexpr std::int64_t nanos_per_second = 1'000'000'000;

// A calendar date and time of day without offset. `second` may be 60, a leap
// second, which counts as the first second of the next minute.
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int32_t nanos = 0;
};

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool exists_on_calendar(const DateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(t.year, t.month) &&
           t.hour <= 23 && t.minute <= 59 && t.second <= 60;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146'097 + day_of_era - 719'468;
}

// The date-time's seconds since the epoch as if it were UTC.
std::int64_t seconds_as_utc(const DateTime& t) {
    return days_from_civil(t.year, t.month, t.day) * seconds_per_day + t.hour * 3600 + t.minute * 60 +
           t.second;
}

// Reads a time text from left to right.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool done() const { return rest_.empty(); }

    bool literal(std::string_view expected) {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // Between `fewest` and `most` decimal digits, as many as there are.
    bool number(std::size_t fewest, std::size_t most, int& value) {
        std::size_t count = 0;
        int read = 0;
        while (count < most && count < rest_.size() && is_digit(rest_[count])) {
            read = read * 10 + (rest_[count] - '0');
            ++count;
        }
        if (count < fewest) return false;
        rest_.remove_prefix(count);
        value = read;
        return true;
    }

    // An optional dot followed by one or more digits, of which the first nine
    // count.
    bool optional_fraction(std::int32_t& nanos) {
        nanos = 0;
        if (!literal(".")) return true;
        std::size_t count = 0;
        std::int32_t scale = nanos_per_second / 10;
        while (count < rest_.size() && is_digit(rest_[count])) {
            nanos += (rest_[count] - '0') * scale;
            scale /= 10;
            ++count;
        }
        rest_.remove_prefix(count);
        return count > 0;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    std::string_view rest_;
};

// RFC 3339: date, "T"/"t"/space, time with optional fraction, then "Z"/"z" or
// a signed hh:mm offset below 24 hours.
std::optional<Instant> parse_rfc3339(std::string_view text) {
    Cursor in(text);
    DateTime t;
    if (!in.number(4, 4, t.year) || !in.literal("-") || !in.number(2, 2, t.month) || !in.literal("-") ||
        !in.number(2, 2, t.day)) {
        return std::nullopt;
    }
    if (!in.literal("T") && !in.literal("t") && !in.literal(" ")) return std::nullopt;
    if (!in.number(2, 2, t.hour) || !in.literal(":") || !in.number(2, 2, t.minute) || !in.literal(":") ||
        !in.number(2, 2, t.second) || !in.optional_fraction(t.nanos)) {
        return std::nullopt;
    }
    std::int64_t offset = 0;
    if (!in.literal("Z") && !in.literal("z")) {
        int sign = 0;
        if (in.literal("+")) {
            sign = 1;
        } else if (in.literal("-") || in.literal("\u2212")) {
            sign = -1;
        } else {
            return std::nullopt;
        }
        int hours = 0;
        int minutes = 0;
        if (!in.number(2, 2, hours) || !in.literal(":") || !in.number(2, 2, minutes)) return std::nullopt;
        if (hours > 23 || minutes > 59) return std::nullopt;
        offset = sign * (hours * 3600 + minutes * 60);
    }
    if (!in.done() || !exists_on_calendar(t)) return std::nullopt;
    return Instant{seconds_as_utc(t) - offset, t.nanos};
}

// The offset-less forms "%Y-%m-%dT%H:%M:%S%.f", "%Y-%m-%dT%H:%M" and
// "%Y-%m-%d %H:%M:%S%.f": a year of up to four digits, the other fields of up
// to two.
struct LocalPattern {
    std::string_view separator;
    bool with_seconds;
};

constexpr std::array<LocalPattern, 3> local_patterns{{{"T", true}, {"T", false}, {" ", true}}};

std::optional<DateTime> match_local(std::string_view text, const LocalPattern& pattern) {
    Cursor in(text);
    DateTime t;
    if (!in.number(1, 4, t.year) || !in.literal("-") || !in.number(1, 2, t.month) || !in.literal("-") ||
        !in.number(1, 2, t.day) || !in.literal(pattern.separator) || !in.number(1, 2, t.hour) ||
        !in.literal(":") || !in.number(1, 2, t.minute)) {
        return std::nullopt;
    }
    if (pattern.with_seconds &&
        (!in.literal(":") || !in.number(1, 2, t.second) || !in.optional_fraction(t.nanos))) {
        return std::nullopt;
    }
    if (!in.done()) return std::nullopt;
    return t;
}

// The local zone's offset from UTC, in seconds, at an instant.
std::optional<std::int64_t> local_offset_at(std::int64_t seconds) {
    const std::time_t time = seconds;
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::nullopt;
    return local.tm_gmtoff;
}

// The earliest instant whose local wall-clock reading is `local_seconds`
// (seconds since the epoch as if local time were UTC); nothing when the zone
// skips that reading. The offsets in force a day before, at and a day after
// the reading are the candidates: an instant t shows that wall-clock time
// exactly when t plus the offset in force at t gives it back.
std::optional<std::int64_t> earliest_local_instant(std::int64_t local_seconds) {
    ::tzset();
    std::optional<std::int64_t> earliest;
    for (const std::int64_t day : {-1, 0, 1}) {
        const auto offset = local_offset_at(local_seconds + day * seconds_per_day);
        if (!offset) continue;
        const std::int64_t candidate = local_seconds - *offset;
        if (local_offset_at(candidate) != offset) continue;
        if (!earliest || candidate < *earliest) earliest = candidate;
    }
    return earliest;
}

}  // namespace

Instant instant_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    return Instant{seconds.count(), static_cast<std::int32_t>(nanos.count())};
}

std::int64_t unix_millis(Instant instant) { return instant.seconds * 1000 + instant.nanos / 1'000'000; }

std::optional<Instant> parse_timestamp(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    if (const auto instant = parse_rfc3339(trimmed)) return instant;
    for (const auto& pattern : local_patterns) {
        const auto local = match_local(trimmed, pattern);
        if (!local || !exists_on_calendar(*local)) continue;
        const auto seconds = earliest_local_instant(seconds_as_utc(*local));
        if (!seconds) return std::nullopt;
        return Instant{*seconds, local->nanos};
    }
    return std::nullopt;
}

std::int64_t millis_between(Instant from, Instant to) {
    std::int64_t seconds = saturating_sub(to.seconds, from.seconds);
    std::int64_t nanos = std::int64_t{to.nanos} - from.nanos;
    // Give both parts the same sign so that truncating the nanoseconds
    // truncates the whole difference toward zero.
    if (seconds > 0 && nanos < 0) {
        --seconds;
        nanos += nanos_per_second;
    } else if (seconds < 0 && nanos > 0) {
        ++seconds;
        nanos -= nanos_per_second;
    }
    return saturating_add(saturating_mul(seconds, 1000), nanos / 1'000'000);
}

double age_seconds(Instant now, Instant then) {
    return static_cast<double>(millis_between(then, now)) / 1000.0;
}

}  // namespace zevra
