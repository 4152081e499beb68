/*
 * Decides from the helper's status file and the time of the last knock whether the helper's socket
 * must be tried, then does the read and the knock in one pass. `status_file_age` feeds
 * `knock_wanted`, and `knock_helper` consults it before calling `knock_socket`. The report carries
 * the status as read and the wall time taken before the read.
 */
#include "helper/knock/knock.h"

#include "helper/knock/helper_dir.h"

namespace zevra {
namespace {

// Five minutes: a knock this recent, together with a fresh status file, spares the next one.
constexpr std::int64_t knock_spared_for_s = 300;

}  // namespace

std::optional<double> status_file_age(const StatusRead& status, Instant now) {
    const HelperStatus* parsed = parsed_status(status);
    if (!parsed || !parsed->at) return std::nullopt;
    const auto at = parse_timestamp(*parsed->at);
    if (!at) return std::nullopt;
    return age_seconds(now, *at);
}

bool knock_wanted(const StatusRead& status, Instant now, std::optional<Instant> last, bool force) {
    // Whole seconds are compared after integer division, so 299999 ms counts as 299 s and still
    // spares. A `last` later than `now`, as after the clock went back, never spares.
    const bool knocked_lately =
        last && now >= *last && millis_between(*last, now) / 1000 < knock_spared_for_s;
    const auto age = status_file_age(status, now);
    const bool status_fresh = age && *age <= fresh_status_seconds;  // NaN counts as old
    // Only all three together skip the knock. A missing, unparsed or undated status file always
    // knocks, and so does `force`.
    return !(knocked_lately && status_fresh && !force);
}

KnockReport knock_helper(std::optional<Instant> last, bool force, std::chrono::milliseconds deadline) {
    KnockReport report{.status = status_read::Missing{},
                       .outcome = knock_outcome::NotKnocked{},
                       .now = instant_now()};
    report.status = read_status_file(helper_var_dir() / "status.json");
    if (!knock_wanted(report.status, report.now, last, force)) return report;
    report.outcome = knock_socket(helper_var_dir() / "hb.sock", deadline);
    report.knocked = true;
    return report;
}

}  // namespace zevra
