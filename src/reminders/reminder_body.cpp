#include "reminder_body.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace zevra {
namespace {

// Reads a run of 1..max_digits digits at `at`; nothing when none is there.
std::optional<int> read_number(std::string_view text, std::size_t& at, std::size_t min_digits,
                               std::size_t max_digits) {
    std::size_t digits = 0;
    int value = 0;
    while (at < text.size() && digits < max_digits && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at, ++digits;
    }
    if (digits < min_digits) return std::nullopt;
    return value;
}

// A whole "%Y-%m-%d" text naming a real calendar day.
std::optional<std::chrono::year_month_day> parse_date(std::string_view text) {
    std::size_t at = 0;
    const auto year = read_number(text, at, 4, 4);
    if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto month = read_number(text, at, 1, 2);
    if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto day = read_number(text, at, 1, 2);
    if (!day || at != text.size()) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

// The local wall-clock time as an instant: nothing when the clock skipped it,
// the earlier instant when it occurs twice.
std::optional<std::int64_t> local_instant(std::chrono::year_month_day date, int hour,
                                          int minute) {
    std::optional<std::int64_t> earliest;
    for (int is_dst : {0, 1}) {
        std::tm fields{};
        fields.tm_year = static_cast<int>(date.year()) - 1900;
        fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
        fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_isdst = is_dst;
        const std::tm wanted = fields;
        const std::time_t instant = std::mktime(&fields);
        // mktime moves a time the clock never showed; only an exact match counts.
        const bool exact = fields.tm_year == wanted.tm_year && fields.tm_mon == wanted.tm_mon &&
                           fields.tm_mday == wanted.tm_mday && fields.tm_hour == hour &&
                           fields.tm_min == minute && fields.tm_sec == 0;
        // With second 0, -1 is never a real answer, only mktime's failure.
        if (!exact || instant == static_cast<std::time_t>(-1)) continue;
        if (!earliest || instant < *earliest) earliest = instant;
    }
    return earliest;
}

// Whole minutes after midnight, when the item has a usable start.
std::optional<int> start_minutes(const Item& item) {
    if (!item.start || !(*item.start >= 0 && *item.start < 1440)) return std::nullopt;
    return static_cast<int>(*item.start);
}

std::string clock_text(int minutes, bool hour12) {
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    char text[16];
    if (hour12) {
        std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute,
                      hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    }
    return text;
}

}  // namespace

std::optional<std::int64_t> item_start(const Item& item) {
    const auto minutes = start_minutes(item);
    if (!minutes || !item.date) return std::nullopt;
    const auto date = parse_date(*item.date);
    if (!date) return std::nullopt;
    return local_instant(*date, *minutes / 60, *minutes % 60);
}

std::string reminder_body(const Item& item, std::int64_t at, bool hour12) {
    const auto start = item_start(item);
    if (!start) return "Reminder";
    if (*start > at + 30) return "Starts at " + clock_text(*start_minutes(item), hour12);
    if (*start >= at - 30) return "Starting now";
    return "Reminder";
}

}  // namespace zevra
