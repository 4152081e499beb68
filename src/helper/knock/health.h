#pragma once
// The helper's health, judged from one knock: what the page shows about it
// (state, remedy, issues, notes, locked blocklists, version).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helper/knock/knock.h"
#include "state/state_view.h"

namespace zevra {

struct KnockVerdict {
    enum class Kind {
        Alive,         // the status is fresh, or the helper answered
        NotInstalled,  // no socket and no status file
        NotRunning,    // no socket, but a status file
        NotAnswering,  // nothing accepted the connection (text)
        Unreachable,   // the knock broke down or the answer was unreadable (text)
        Unchecked,     // not knocked and the status is not fresh
    };
    Kind kind = Kind::Unchecked;
    std::string text;
    bool operator==(const KnockVerdict&) const = default;
};

std::optional<double> status_age(const KnockReport& report);
KnockVerdict classify_knock(const KnockReport& report);

// The helper lost its sign-in: offline with an HTTP 401 or 403.
bool helper_signed_out(const HelperStatus& status);

// The helper is offline, failing against an address that is not `expected_server`.
bool helper_follows_other_server(const HelperStatus& status,
                                 const std::optional<std::string>& expected_server);

// The address the helper should follow: the API base's focus path while
// signed in, else nothing.
std::optional<std::string> expected_server(const std::optional<std::string>& token,
                                           std::string_view api_base);

// Everything the page shows about the helper, judged from one knock.
// `site_domain` names the service's web site in the not-linked issue.
HelperView judge_helper(const KnockReport& report,
                          const std::optional<std::string>& expected_server,
                          std::string_view site_domain);

}  // namespace zevra
