#pragma once
// One knock: read the helper's status file, decide whether its socket must be
// tried, try it, and report everything seen.

#include <chrono>
#include <optional>

#include "helper/knock/helper_status.h"
#include "helper/knock/socket_knock.h"
#include "state/time_text.h"

namespace zevra {

struct KnockReport {
    StatusRead status;
    KnockOutcome outcome;
    Instant now;           // the wall clock at the start of the knock
    bool knocked = false;  // the socket was tried
};

// A status file at most this old shows a running helper.
inline constexpr double fresh_status_seconds = 90.0;

// The status file's age at `now`: only for a parsed status whose `at` reads.
std::optional<double> status_file_age(const StatusRead& status, Instant now);

// Whether the socket must be tried: always, unless the last knock was under
// 300 s ago (by a clock that has not gone back), the status file is at most
// 90 s old, and nobody asked for a knock.
bool knock_wanted(const StatusRead& status, Instant now, std::optional<Instant> last, bool force);

// Reads the status file and knocks on the socket when `knock_wanted`, giving
// the helper `deadline` to answer. Blocks for the file read and at most the
// deadline; never fails as a whole.
KnockReport knock_helper(std::optional<Instant> last, bool force,
                         std::chrono::milliseconds deadline = knock_deadline);

}  // namespace zevra
