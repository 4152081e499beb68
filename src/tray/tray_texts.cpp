/*
 * Computes the menu-bar texts from the stored session and link state at a given instant.
 * corrected_now shifts the system clock by the service offset. session_elapsed_ms turns the
 * session's timestamps and paused total into run time. tray_title and session_line each choose a
 * paused, countdown, overtime or count-up form, formatting times through duration_text. Nothing
 * here caches or locks; callers pass the data and the time.
 */
#include "tray/tray_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "state/time_text.h"
#include "util/saturating.h"
#include "util/unicode.h"

namespace zevra {
namespace {

using Limits = std::numeric_limits<std::int64_t>;

constexpr std::int64_t nanos_per_second = 1'000'000'000;
constexpr std::int64_t nanos_per_milli = 1'000'000;
// Counted in code points. A longer name keeps 39 of them plus the ellipsis, 40 in all.
constexpr std::size_t name_limit = 40;  // Unicode scalar values
constexpr std::string_view separator = " \u00B7 ";

// A number as whole units: the fraction dropped toward zero, values beyond the
// signed 64-bit range saturating, NaN as 0.
std::int64_t whole(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 cannot be held by int64_t, and converting an out-of-range double is undefined, so the
    // bounds are checked as doubles first.
    if (value >= 9223372036854775808.0) return Limits::max();
    if (value <= -9223372036854775808.0) return Limits::min();
    return static_cast<std::int64_t>(value);
}


std::string two_digits(std::int64_t value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// Planned time minus elapsed time, when the session has a plan and its
// elapsed time is known.
std::optional<std::int64_t> remaining_ms(const Session& session,
                                         std::optional<std::int64_t> elapsed) {
    // Written as a negation so a NaN plan also counts as no plan.
    if (!(session.planned > 0) || !elapsed) return std::nullopt;
    // planned is in minutes. A plan of 25 gives 1,500,000 ms, and 1,499,500 ms elapsed leaves 500.
    return saturating_sub(whole(session.planned * 60000.0), *elapsed);
}

// The session's name: its item title trimmed, cut to 40 characters with an
// ellipsis, or "Focus session".
std::string session_name(const Session& session) {
    const std::string_view trimmed =
        session.itemTitle ? trim_white_space(*session.itemTitle) : std::string_view{};
    if (trimmed.empty()) return "Focus session";
    std::size_t characters = 0;
    std::size_t cut = trimmed.size();
    for (std::size_t at = 0; at < trimmed.size(); ++at) {
        // UTF-8 continuation bytes are skipped, so only lead bytes count as characters.
        if ((static_cast<unsigned char>(trimmed[at]) & 0xC0) == 0x80) continue;
        // Keeps the byte offset where the 40th character starts. Cutting there leaves 39
        // characters, so a 45-character title becomes 39 characters plus "…".
        if (characters == name_limit - 1) cut = at;
        ++characters;
    }
    if (characters <= name_limit) return std::string(trimmed);
    return std::string(trimmed.substr(0, cut)) + "\u2026";
}

}  // namespace

Instant corrected_now(Instant system_now, std::int64_t clock_offset_ms) {
    // Division and remainder truncate toward zero. At 10 s plus 200,000,000 ns with an offset of
    // -1500, this gives 9 s and -300,000,000 ns, which the branch below carries to 8 s and
    // 700,000,000 ns.
    std::int64_t seconds = saturating_add(system_now.seconds, clock_offset_ms / 1000);
    // The sum stays within one second of the valid range, so a single carry either way is enough.
    std::int64_t nanos = system_now.nanos + (clock_offset_ms % 1000) * nanos_per_milli;
    if (nanos < 0) {
        seconds = saturating_sub(seconds, 1);
        nanos += nanos_per_second;
    } else if (nanos >= nanos_per_second) {
        seconds = saturating_add(seconds, 1);
        nanos -= nanos_per_second;
    }
    return Instant{seconds, static_cast<std::int32_t>(nanos)};
}

std::optional<std::int64_t> session_elapsed_ms(const Session& session, Instant now) {
    const auto start = parse_timestamp(session.startedAt);
    if (!start) return std::nullopt;
    Instant end = now;
    if (session.endedAt) {
        // An unreadable end time falls back to now.
        if (const auto ended = parse_timestamp(*session.endedAt)) end = *ended;
    }
    std::int64_t open_pause = 0;
    if (session.pausedAt) {
        if (const auto paused = parse_timestamp(*session.pausedAt)) {
            // The running pause, from pausedAt to the end, is subtracted along with pausedMs.
            open_pause = millis_between(*paused, end);
        }
    }
    const std::int64_t elapsed = saturating_sub(
        saturating_sub(millis_between(*start, end), open_pause), whole(session.pausedMs));
    // A start later than the end would go negative; it reads as 0.
    return std::max<std::int64_t>(elapsed, 0);
}

std::string duration_text(std::int64_t ms) {
    const std::int64_t clamped = std::max<std::int64_t>(ms, 0);
    // Rounds up to whole seconds. 1 ms shows "0:01", 59,001 ms shows "1:00", 3,600,000 ms shows
    // "1:00:00", and 0 shows "0:00".
    const std::int64_t seconds = clamped / 1000 + (clamped % 1000 != 0 ? 1 : 0);
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two_digits(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
           two_digits(seconds % 60);
}

const Session* running_session(const AppData& data) {
    // Signed out, no session, or an ended session all mean nothing runs.
    if (!data.token || !data.session || data.session->endedAt) return nullptr;
    return &*data.session;
}

std::string tray_title(const AppData& data, Instant now) {
    const Session* session = running_session(data);
    if (!session) return "";
    if (session->pausedAt) return "Paused";
    const auto elapsed = session_elapsed_ms(*session, now);
    if (const auto remaining = remaining_ms(*session, elapsed)) {
        // A countdown needs at least 1 ms left. At 0 or below, the overtime shows with "+", so
        // exactly 0 shows "+0:00".
        return *remaining >= 1 ? duration_text(*remaining) : "+" + duration_text(-*remaining);
    }
    // Without a plan the clock counts up. An unreadable start leaves the title empty.
    return elapsed ? duration_text(*elapsed) : "";
}

std::string session_line(const AppData& data, Instant now) {
    const Session* session = running_session(data);
    if (!session) return "No focus session";
    const std::string name = session_name(*session) + std::string(separator);
    if (session->pausedAt) return name + "paused";
    const auto elapsed = session_elapsed_ms(*session, now);
    if (const auto remaining = remaining_ms(*session, elapsed)) {
        return *remaining >= 1 ? name + duration_text(*remaining) + " left"
                               : name + duration_text(-*remaining) + " over";
    }
    // With an unreadable start the line ends at the separator.
    return elapsed ? name + duration_text(*elapsed) : name;
}

std::string link_line(LinkState link) {
    switch (link) {
        case LinkState::starting:
        // Starting is shown the same as connecting.
        case LinkState::connecting: return "Connecting\u2026";
        case LinkState::connected: return "Connected";
        case LinkState::signed_out:
        case LinkState::not_connected: return "Not connected";
    }
    return "Not connected";
}

TrayTexts tray_texts(const AppData& data, Instant now) {
    return TrayTexts{tray_title(data, now), session_line(data, now), link_line(data.link)};
}

}  // namespace zevra
