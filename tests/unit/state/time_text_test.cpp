/*
 * Fixes the behaviour of parse_timestamp, age_seconds, unix_millis and instant_now, which work on
 * Instant, a pair of whole Unix seconds and a nanosecond part. Each parse table runs under a time
 * zone pinned by ScopedTimeZone for the duration of expect_parses, and expected values are built
 * with utc, so no expectation depends on the machine's zone. Texts carrying an offset or Z must
 * give the same Instant in any zone. Texts without one are read as local wall-clock time, which
 * brings in skipped and repeated hours at clock changes.
 */
#include "state/time_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "local_zone.h"

namespace zevra {

// How gtest shows the value in a failure.
void PrintTo(const Instant& instant, std::ostream* out) {
    *out << instant.seconds << " s + " << instant.nanos << " ns";
}

namespace {

using ScopedTimeZone = testing::LocalZone;

// timegm normalizes out-of-range fields, so year 10000 or year -1 gives the matching Instant
// instead of failing. nanos is attached unchanged.
Instant utc(int year, int month, int day, int hour, int minute, int second, std::int32_t nanos = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return Instant{::timegm(&t), nanos};
}

struct TimeCase {
    std::string_view text;
    std::optional<Instant> expected;
};

void expect_parses(const char* zone, std::initializer_list<TimeCase> cases) {
    const ScopedTimeZone pinned(zone);
    // Failures name both the text and the zone.
    for (const auto& c : cases) EXPECT_EQ(parse_timestamp(c.text), c.expected) << c.text << " in " << zone;
}

// Accepted forms: T, t or a space as separator, Z in either case, and surrounding ASCII and some
// non-ASCII white space. Fraction digits past the ninth are dropped, and offsets run from -23:59
// to +23:59 with a colon. A second of 60 rolls into the next minute, and -00:00 counts as UTC.
TEST(ParseTimestamp, TextsWithAnOffsetIgnoreTheLocalZone) {
    const auto ten = utc(2025, 3, 1, 10, 0, 0);
    // Worked rows: 00:30 at +23:59 is 00:31 UTC on the previous day. Half a second before the
    // epoch is -1 s plus 500000000 ns, keeping nanos non-negative. 9999-12-31T23:59:59.999999999
    // at -23:59 lands in year 10000. 2024 and 2000 allow 29 February, while 2023 and 1900 in the
    // next test do not. The non-ASCII sign before 01:30 reads like a hyphen-minus.
    const std::initializer_list<TimeCase> cases = {
        {"2025-03-01T10:00:00Z", ten},
        {"2025-03-01t10:00:00z", ten},
        {"2025-03-01 10:00:00Z", ten},
        {"  2025-03-01T10:00:00Z \t\r\n", ten},
        {"\xC2\xA0\xE3\x80\x80" "2025-03-01T10:00:00Z\xE2\x80\xA8", ten},
        {"2025-03-01T10:00:00-00:00", ten},
        {"2025-03-01T10:00:00.5+02:00", utc(2025, 3, 1, 8, 0, 0, 500'000'000)},
        {"2025-03-01T10:00:00.123456789012Z", utc(2025, 3, 1, 10, 0, 0, 123'456'789)},
        {"2025-03-01T10:00:00.000000001Z", utc(2025, 3, 1, 10, 0, 0, 1)},
        {"2025-03-01T10:00:00\xE2\x88\x92" "01:30", utc(2025, 3, 1, 11, 30, 0)},
        {"2025-03-01T10:00:00-01:30", utc(2025, 3, 1, 11, 30, 0)},
        {"2025-03-01T00:30:00+23:59", utc(2025, 2, 28, 0, 31, 0)},
        {"2016-12-31T23:59:60Z", utc(2017, 1, 1, 0, 0, 0)},
        {"2016-12-31T23:59:60.25Z", utc(2017, 1, 1, 0, 0, 0, 250'000'000)},
        {"2024-02-29T12:00:00Z", utc(2024, 2, 29, 12, 0, 0)},
        {"2000-02-29T12:00:00Z", utc(2000, 2, 29, 12, 0, 0)},
        {"1969-12-31T23:59:59.5Z", Instant{-1, 500'000'000}},
        {"0000-01-01T00:00:00Z", utc(0, 1, 1, 0, 0, 0)},
        {"9999-12-31T23:59:59.999999999-23:59", utc(10000, 1, 1, 23, 58, 59, 999'999'999)},
    };
    expect_parses("Europe/Berlin", cases);
    expect_parses("America/New_York", cases);
}

// Rejected: impossible dates, hour 24, minute 60, second 61, offset hours of 24 or minutes of 60,
// offsets without a colon or with one hour digit, and anything after the zone. Also rejected: a
// space before Z, a bare dot, two spaces as separator, a missing date or time, the compact basic
// form and a leading plus. Blank input, including a lone non-ASCII space, gives nothing too.
TEST(ParseTimestamp, UnusableTextsGiveNothing) {
    expect_parses("UTC0", {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xE3\x80\x80", std::nullopt},
        {"2025-02-30T10:00:00Z", std::nullopt},
        {"2025-02-30T10:00:00", std::nullopt},
        {"2023-02-29T10:00:00Z", std::nullopt},
        {"1900-02-29T10:00:00Z", std::nullopt},
        {"2025-13-01T10:00:00Z", std::nullopt},
        {"2025-00-01T10:00:00Z", std::nullopt},
        {"2025-03-00T10:00:00Z", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
        {"2025-03-01T24:00:00", std::nullopt},
        {"2025-03-01T10:60:00Z", std::nullopt},
        {"2025-03-01T10:00:61Z", std::nullopt},
        {"2025-03-01T10:00:00+24:00", std::nullopt},
        {"2025-03-01T10:00:00+02:60", std::nullopt},
        {"2025-03-01T10:00:00+0200", std::nullopt},
        {"2025-03-01T10:00:00+2:00", std::nullopt},
        {"2025-03-01T10:00:00Zx", std::nullopt},
        {"2025-03-01T10:00:00 Z", std::nullopt},
        {"2025-03-01T10:00:00.Z", std::nullopt},
        {"2025-03-01T10:00:00.", std::nullopt},
        {"2025-03-01  10:00:00Z", std::nullopt},
        {"2025-03-01 10:00", std::nullopt},
        {"2025-03-01", std::nullopt},
        {"10:00:00", std::nullopt},
        {"20250301T100000Z", std::nullopt},
        {"2025-03-01T10:00:00 garbage", std::nullopt},
        {"+2025-03-01T10:00:00", std::nullopt},
    });
}

// Without an offset, the seconds may be omitted and numeric fields may have one digit. A second of
// 60 still rolls forward: 23:59:60 in Tokyo is local midnight, which is 15:00 UTC the day before.
TEST(ParseTimestamp, TextsWithoutAnOffsetAreLocalTime) {
    expect_parses("Asia/Tokyo", {
        {"2025-03-01T10:00:00", utc(2025, 3, 1, 1, 0, 0)},
        {"2025-03-01T10:00", utc(2025, 3, 1, 1, 0, 0)},
        {"2025-03-01 10:00:00.250", utc(2025, 3, 1, 1, 0, 0, 250'000'000)},
        {" 2025-03-01T10:00:00.5\n", utc(2025, 3, 1, 1, 0, 0, 500'000'000)},
        {"2025-03-01T10:00:00.1234567891", utc(2025, 3, 1, 1, 0, 0, 123'456'789)},
        {"2025-3-1T9:05", utc(2025, 3, 1, 0, 5, 0)},
        {"2016-12-31T23:59:60", utc(2016, 12, 31, 15, 0, 0)},
        {"9999-12-31T23:59:59", utc(9999, 12, 31, 14, 59, 59)},
        // Before 1888 the zone's rules give local mean time, +09:18:59.
        {"1800-01-01T09:18:59", utc(1800, 1, 1, 0, 0, 0)},
    });
    // JST-9 is a POSIX rule with a fixed +9 offset, so even years 1 and 0 use the plain offset.
    // Midnight on 1 January of year 0 becomes 15:00 on 31 December of year -1.
    expect_parses("JST-9", {
        {"0001-01-01T09:00:00", utc(1, 1, 1, 0, 0, 0)},
        {"0000-01-01T00:00:00", utc(-1, 12, 31, 15, 0, 0)},
    });
}

// A local time inside the skipped hour gives nothing. A time in the repeated hour takes the
// earlier reading, before clocks go back, so 01:30 on 2 November is 05:30 UTC at -04:00.
TEST(ParseTimestamp, ClockChangesInNewYork) {
    expect_parses("America/New_York", {
        // Clocks go from 02:00 to 03:00 on 9 March 2025.
        {"2025-03-09T01:59:59", utc(2025, 3, 9, 6, 59, 59)},
        {"2025-03-09T02:00:00", std::nullopt},
        {"2025-03-09T02:30:00", std::nullopt},
        {"2025-03-09T02:30", std::nullopt},
        {"2025-03-09 02:59:59.9", std::nullopt},
        {"2025-03-09T03:00:00", utc(2025, 3, 9, 7, 0, 0)},
        // Clocks go from 02:00 back to 01:00 on 2 November 2025.
        {"2025-11-02T00:59:59", utc(2025, 11, 2, 4, 59, 59)},
        {"2025-11-02T01:00:00", utc(2025, 11, 2, 5, 0, 0)},
        {"2025-11-02T01:30:00", utc(2025, 11, 2, 5, 30, 0)},
        {"2025-11-02 01:59:59.5", utc(2025, 11, 2, 5, 59, 59, 500'000'000)},
        {"2025-11-02T02:00:00", utc(2025, 11, 2, 7, 0, 0)},
    });
}

// The repeated 02:30 on 26 October resolves to 00:30 UTC, the +02:00 reading.
TEST(ParseTimestamp, ClockChangesInBerlin) {
    expect_parses("Europe/Berlin", {
        // Clocks go from 02:00 to 03:00 on 30 March 2025.
        {"2025-03-30T02:30:00", std::nullopt},
        {"2025-03-30T03:00:00", utc(2025, 3, 30, 1, 0, 0)},
        // Clocks go from 03:00 back to 02:00 on 26 October 2025.
        {"2025-10-26T01:59:59", utc(2025, 10, 25, 23, 59, 59)},
        {"2025-10-26T02:30:00", utc(2025, 10, 26, 0, 30, 0)},
        {"2025-10-26T03:00:00", utc(2025, 10, 26, 2, 0, 0)},
    });
}

// Half-hour shifts follow the same rules: 01:45 on 6 April is read at +11:00, and 02:15 inside the
// skipped half hour gives nothing.
TEST(ParseTimestamp, HalfHourClockChangeOnLordHowe) {
    expect_parses("Australia/Lord_Howe", {
        // Clocks go from 02:00 back to 01:30 on 6 April 2025 (+11:00 to +10:30).
        {"2025-04-06T01:45:00", utc(2025, 4, 5, 14, 45, 0)},
        // Clocks go from 02:00 to 02:30 on 5 October 2025.
        {"2025-10-05T02:15:00", std::nullopt},
        {"2025-10-05T02:30:00", utc(2025, 10, 4, 15, 30, 0)},
    });
}

// Here the skipped or repeated hour starts at midnight, so the date itself changes. 23:30 on 16
// February 2019 is taken at -02:00, the reading before clocks went back.
TEST(ParseTimestamp, ClockChangesAtMidnightInSaoPaulo) {
    expect_parses("America/Sao_Paulo", {
        // Clocks went from 00:00 to 01:00 on 4 November 2018.
        {"2018-11-04T00:30:00", std::nullopt},
        {"2018-11-04T01:00:00", utc(2018, 11, 4, 3, 0, 0)},
        // Clocks went from 00:00 back to 23:00 on 17 February 2019.
        {"2019-02-16T23:30:00", utc(2019, 2, 17, 1, 30, 0)},
        {"2019-02-17T00:00:00", utc(2019, 2, 17, 3, 0, 0)},
    });
}

// The same text follows whichever zone is pinned when parse_timestamp is called, so the zone is
// not fixed once at first use.
TEST(ParseTimestamp, FollowsTheZoneSetAtRunTime) {
    const auto in_zone = [](const char* zone) {
        const ScopedTimeZone pinned(zone);
        return parse_timestamp("2025-03-01T10:00:00");
    };
    EXPECT_EQ(in_zone("UTC0"), utc(2025, 3, 1, 10, 0, 0));
    EXPECT_EQ(in_zone("Asia/Tokyo"), utc(2025, 3, 1, 1, 0, 0));
}

// The difference now minus then is cut toward zero to whole milliseconds and returned in seconds.
// For example, 101 s minus 99.9994 s is 1.0006 s, giving 1.0, and 10.0015 s minus 10 s gives
// 0.001. The last two rows span year 0 to year 9999 and must still come out right.
TEST(AgeSeconds, TruncatesTowardZeroToWholeMilliseconds) {
    const struct {
        Instant now;
        Instant then;
        double expected;
    } cases[] = {
        {{101, 0}, {99, 999'400'000}, 1.0},
        {{99, 999'400'000}, {101, 0}, -1.0},
        {{50, 123'456'789}, {50, 123'456'789}, 0.0},
        {{10, 1'500'000}, {10, 0}, 0.001},
        {{10, 0}, {10, 1'500'000}, -0.001},
        {{10, 999'999}, {10, 0}, 0.0},
        {{5, 0}, {4, 999'999'999}, 0.0},
        {{4, 999'999'999}, {5, 0}, 0.0},
        {{-1, 0}, {0, 500'000'000}, -1.5},
        {{0, 250'000'000}, {-3, 750'000'000}, 2.5},
        {{253'402'300'799, 999'999'999}, {-62'167'219'200, 0}, 315'569'519'999'999 / 1000.0},
        {{-62'167'219'200, 0}, {253'402'300'799, 999'999'999}, -315'569'519'999'999 / 1000.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(age_seconds(c.now, c.then), c.expected)
            << c.now.seconds << "." << c.now.nanos << " - " << c.then.seconds << "." << c.then.nanos;
    }
}

// Floors to milliseconds: -1 s + 999999999 ns is -1 ns, which floors to -1 ms, and -2 s + 0.5 s is
// -1500 ms.
TEST(UnixMillis, DropsTheSubMillisecondPartTowardThePast) {
    EXPECT_EQ(unix_millis({1, 999'999'999}), 1999);
    EXPECT_EQ(unix_millis({0, 0}), 0);
    EXPECT_EQ(unix_millis({-1, 999'999'999}), -1);
    EXPECT_EQ(unix_millis({-2, 500'000'000}), -1500);
}

// Bracketing the call with two whole-second readings of system_clock allows either second at a
// boundary. nanos must lie in [0, 1e9).
TEST(InstantNow, ReadsTheSystemClock) {
    const auto seconds_now = [] {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
    };
    const auto before = seconds_now();
    const Instant now = instant_now();
    const auto after = seconds_now();
    EXPECT_GE(now.seconds, before);
    EXPECT_LE(now.seconds, after);
    EXPECT_GE(now.nanos, 0);
    EXPECT_LT(now.nanos, 1'000'000'000);
}

}  // namespace
}  // namespace zevra
