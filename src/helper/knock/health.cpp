/*
 * Turns one knock report into everything the page shows about the helper. classify_knock first
 * picks a verdict from the status file's freshness and the knock outcome. judge_helper then builds
 * issues from that verdict, and also from the status fields when the helper is alive and its
 * status parsed. It sets the state and remedy from the verdict and from whether any issue is
 * broken, then adds locked blocklists, notes and the version. helper_signed_out and
 * helper_follows_other_server read the offline flag and last error text, and both the issue and
 * note builders use them.
 */
#include "helper/knock/health.h"

#include <algorithm>
#include <map>

#include "helper/knock/age_text.h"
#include "helper/knock/browser_table.h"

namespace zevra {
namespace {

using Kind = KnockVerdict::Kind;
using namespace knock_outcome;

// A Chromium extension's heartbeat older than this many seconds counts as stopped.
constexpr double fresh_heartbeat_s = 60.0;
// The policy_source value that the not-linked issue and the note filter look for.
constexpr std::string_view this_machine = "this machine";

// An absent text is searched as an empty string, so it never contains a non-empty part.
bool contains(const std::optional<std::string>& text, std::string_view part) {
    return text.value_or("").find(part) != std::string::npos;
}

// A locked blocklist counts as on only when the status lists at least one holding line; an absent
// list and an empty one both count as off.
bool locked_blocklist_on(const HelperStatus& status) {
    return status.holding && !status.holding->empty();
}

void add(std::vector<HelperIssue>& issues, std::string text, Severity severity, HelperAction remedy) {
    issues.push_back(HelperIssue{std::move(text), severity, remedy});
}

// An issue for each Chromium-family browser whose Zevra extension has not
// reported within the last minute.
void add_extension_issues(std::vector<HelperIssue>& issues, const HelperStatus& status, Instant now) {
    // Without a browsers list there is nothing to check, and any heartbeats are ignored.
    if (!status.browsers) return;
    std::map<std::string, Instant> beats;
    if (status.heartbeats) {
        for (const auto& [bundle_id, text] : *status.heartbeats) {
            // Heartbeat texts that do not parse are dropped, so such a browser reads as one that
            // has not reported.
            if (const auto at = parse_timestamp(text)) beats.emplace(bundle_id, *at);
        }
    }
    const bool locked = locked_blocklist_on(status);
    for (const std::string& name : *status.browsers) {
        const auto bundle_id = browser_bundle_id(name);
        // Only browsers whose bundle id is in the Chromium family can run the extension, so only
        // they are checked.
        if (!bundle_id || is_chromium_browser(name) != BrowserFamily::chromium) continue;
        std::string state = "has not reported";
        if (const auto beat = beats.find(std::string(*bundle_id)); beat != beats.end()) {
            const double age = age_seconds(now, beat->second);
            // A beat 45 s old passes; one 90.4 s old gives "stopped reporting 1m ago", as
            // format_age rounds to 90 and shows whole minutes.
            if (!(age > fresh_heartbeat_s)) continue;  // NaN counts as fine
            state = "stopped reporting " + format_age(age) + " ago";
        }
        const std::string said = "The Zevra extension in " + name + " " + state + ".";
        // With a locked blocklist on, a silent extension is broken rather than degraded, since its
        // browser gets closed.
        if (locked) {
            add(issues, said + " " + name + " will be closed while a locked blocklist is on.",
                Severity::broken, HelperAction::repair);
        } else {
            add(issues, said, Severity::degraded, HelperAction::repair);
        }
    }
}

void add_status_issues(std::vector<HelperIssue>& issues, const KnockReport& report,
                       const HelperStatus& status, const std::optional<std::string>& server,
                       std::string_view site_domain) {
    // Comparing the optional to false is true only for an explicit false; an absent enforcing
    // field raises nothing.
    if (status.enforcing == false) {
        add(issues, "The helper is in test mode and is not blocking anything.", Severity::broken,
            HelperAction::repair);
    }
    // An unknown age raises nothing; only an age past fresh_status_seconds does.
    if (const auto age = status_age(report); age && *age > fresh_status_seconds) {
        add(issues, "The helper has not updated for " + format_age(*age) + ". It may be stuck.",
            Severity::broken, HelperAction::repair);
    }
    const bool signed_out = helper_signed_out(status);
    const bool other_server = helper_follows_other_server(status, server);
    // The else keeps the two account issues from both being raised when an error text matches both
    // tests; signed out is checked first.
    if (signed_out) {
        add(issues, "The helper is signed out of your account. New blocklists will not reach this Mac.",
            Severity::broken, HelperAction::repair);
    } else if (other_server) {
        add(issues,
            "The helper is following another server, so blocklists from this account do not "
            "reach this Mac.",
            Severity::broken, HelperAction::repair);
    }
    if (status.policy_source == this_machine) {
        add(issues,
            "The helper is not linked to your account, so a focus session started on " +
                std::string(site_domain) + " does not reach it.",
            Severity::degraded, HelperAction::repair);
    }
    // Skipped when signed out or following another server, since those issues already explain why
    // the server was not reached.
    if (status.boot_id_reported == false && !other_server && !signed_out) {
        add(issues,
            "\u201cUntil restart\u201d locks cannot be checked yet. The helper has not reached the "
            "server.",
            Severity::degraded, HelperAction::none);
    }
    // Raised only when both ids are known and differ.
    if (status.boot_id_served && status.boot_id && *status.boot_id_served != *status.boot_id) {
        add(issues,
            "Another Mac's helper is reporting into this account. \u201cUntil restart\u201d follows "
            "that Mac.",
            Severity::degraded, HelperAction::none);
    }
    add_extension_issues(issues, status, report.now);
}

std::vector<HelperIssue> build_issues(const KnockVerdict& verdict, const KnockReport& report,
                                      const std::optional<std::string>& server,
                                      std::string_view site_domain) {
    std::vector<HelperIssue> issues;
    // Every verdict but Alive and Unchecked gets exactly one issue of its own; Unchecked gets
    // none.
    switch (verdict.kind) {
        case Kind::NotInstalled:
            add(issues, "Apps and other browsers are not blocked on this Mac.", Severity::broken,
                HelperAction::install);
            break;
        case Kind::NotRunning:
            add(issues,
                "The helper is installed but not running. Nothing is blocked outside Chrome.",
                Severity::broken, HelperAction::repair);
            break;
        case Kind::NotAnswering:
            add(issues, "The helper is not answering (" + verdict.text + ").", Severity::broken,
                HelperAction::repair);
            break;
        case Kind::Unreachable:
            add(issues, "Could not reach the helper: " + verdict.text + ".", Severity::broken,
                HelperAction::repair);
            break;
        case Kind::Unchecked: break;
        case Kind::Alive:
            // Alive can come from an answer alone, so the status read may still be missing,
            // unreadable or unparsable; only a parsed status feeds add_status_issues.
            std::visit(
                [&](const auto& read) {
                    using Read = std::decay_t<decltype(read)>;
                    if constexpr (std::is_same_v<Read, status_read::Missing>) {
                        add(issues, "The helper is running but has not reported yet.",
                            Severity::degraded, HelperAction::none);
                    } else if constexpr (std::is_same_v<Read, status_read::Unreadable>) {
                        add(issues, "The helper's status cannot be read (" + read.text + ").",
                            Severity::degraded, HelperAction::repair);
                    } else if constexpr (std::is_same_v<Read, status_read::Unparsable>) {
                        add(issues, "The helper's status did not parse (" + read.text + ").",
                            Severity::degraded, HelperAction::repair);
                    } else {
                        add_status_issues(issues, report, read.status, server, site_domain);
                    }
                },
                report.status);
            break;
    }
    return issues;
}

std::vector<std::string> build_notes(const KnockVerdict& verdict, const HelperStatus* status,
                                     const std::optional<std::string>& server) {
    // Notes are built only for these four verdicts and only from a parsed status.
    const bool judged = verdict.kind == Kind::Alive || verdict.kind == Kind::NotRunning ||
                        verdict.kind == Kind::NotAnswering || verdict.kind == Kind::Unreachable;
    if (!judged || !status) return {};
    std::vector<std::string> notes;
    // Offline and stale notes are left out when an issue already names the cause: signed out,
    // another server, or a helper not linked to the account.
    if (!helper_signed_out(*status) && !helper_follows_other_server(*status, server) &&
        status->policy_source != this_machine) {
        // Offline wins over stale, so at most one of the two notes is added.
        if (status->online == false) {
            notes.emplace_back("The helper is offline. The blocklists it last knew are still enforced.");
        } else if (status->stale == true) {
            notes.emplace_back("The helper's blocklists are out of date. They are still enforced.");
        }
    }
    if (locked_blocklist_on(*status) && status->browsers) {
        for (const std::string& name : *status->browsers) {
            // Each known browser outside the Chromium family gets a note; names not in the table
            // get none.
            if (is_chromium_browser(name) == BrowserFamily::other_known) {
                notes.push_back(name + " cannot run the extension, so it is closed while a locked "
                                       "blocklist is on.");
            }
        }
    }
    // The helper's own notes follow the built ones, with empty ones dropped.
    if (status->notes) {
        std::ranges::copy_if(*status->notes, std::back_inserter(notes),
                             [](const std::string& note) { return !note.empty(); });
    }
    return notes;
}

std::vector<LockedLine> build_locked(const HelperStatus* status) {
    std::vector<LockedLine> locked;
    if (!status || !status->holding) return locked;
    for (const HoldingLine& line : *status->holding) {
        // An unnamed line shows as "A blocklist", and a missing end time shows as empty text.
        locked.push_back(LockedLine{line.name.value_or("A blocklist"), line.until.value_or("")});
    }
    return locked;
}

}  // namespace

std::optional<double> status_age(const KnockReport& report) {
    return status_file_age(report.status, report.now);
}

KnockVerdict classify_knock(const KnockReport& report) {
    // A status within fresh_status_seconds proves the helper alive on its own, even when the knock
    // failed.
    if (const auto age = status_age(report); age && *age <= fresh_status_seconds) return {Kind::Alive, {}};
    return std::visit(
        [&](const auto& outcome) -> KnockVerdict {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, NotKnocked>) {
                return {Kind::Unchecked, {}};
            } else if constexpr (std::is_same_v<Outcome, Answered>) {
                return {Kind::Alive, {}};
            } else if constexpr (std::is_same_v<Outcome, NoSocket>) {
                // With no socket, the status read decides: no file at all means never installed,
                // and any other read, even an unreadable one, means installed but not running.
                const bool missing = std::holds_alternative<status_read::Missing>(report.status);
                return {missing ? Kind::NotInstalled : Kind::NotRunning, {}};
            } else if constexpr (std::is_same_v<Outcome, NotListening>) {
                return {Kind::NotAnswering, outcome.text};
            } else if constexpr (std::is_same_v<Outcome, BadReply>) {
                // An unreadable reply is described by fixed wording rather than by its bytes.
                return {Kind::Unreachable, "it answered with something unreadable"};
            } else {
                return {Kind::Unreachable, outcome.text};
            }
        },
        report.outcome);
}

bool helper_signed_out(const HelperStatus& status) {
    // Both parts are needed: a 401 or 403 from a helper not marked offline is not taken as signed
    // out.
    return status.online == false &&
           (contains(status.last_error, "HTTP 401") || contains(status.last_error, "HTTP 403"));
}

bool helper_follows_other_server(const HelperStatus& status,
                                 const std::optional<std::string>& expected_server) {
    // Needs a known expected server, an explicit offline flag, and an error text that mentions
    // http but not the expected address; an absent error text never matches.
    return expected_server && status.online == false && contains(status.last_error, "http") &&
           !contains(status.last_error, *expected_server);
}

std::optional<std::string> expected_server(const std::optional<std::string>& token,
                                           std::string_view api_base) {
    if (!token) return std::nullopt;
    // Trailing slashes are trimmed before the focus path is added, so a base ending in one or more
    // '/' gives a single one, and a base of only slashes gives "/api/focus/".
    const auto end = api_base.find_last_not_of('/');
    return std::string(api_base.substr(0, end == std::string_view::npos ? 0 : end + 1)) +
           "/api/focus/";
}

HelperView judge_helper(const KnockReport& report, const std::optional<std::string>& server,
                          std::string_view site_domain) {
    const KnockVerdict verdict = classify_knock(report);
    // Null unless the status file parsed; the locked list, notes and version all read through it.
    const HelperStatus* status = parsed_status(report.status);
    HelperView health;
    health.issues = build_issues(verdict, report, server, site_domain);
    switch (verdict.kind) {
        case Kind::Unchecked:
            health.state = HelperState::checking;
            health.action = HelperAction::none;
            break;
        case Kind::NotInstalled:
            health.state = HelperState::not_installed;
            health.action = HelperAction::install;
            break;
        case Kind::NotRunning:
        case Kind::NotAnswering:
        case Kind::Unreachable:
            health.state = HelperState::needs_repair;
            health.action = HelperAction::repair;
            break;
        // For an alive helper the state follows the issues: any broken one means repair is needed.
        // Repair is the action offered either way.
        case Kind::Alive: {
            const bool broken = std::ranges::any_of(
                health.issues, [](const HelperIssue& issue) { return issue.severity == Severity::broken; });
            health.state = broken ? HelperState::needs_repair : HelperState::running;
            health.action = HelperAction::repair;
            break;
        }
    }
    health.locked = build_locked(status);
    health.notes = build_notes(verdict, status, server);
    // The version stays unset when the status did not parse.
    if (status) health.version = status->version;
    return health;
}

}  // namespace zevra
