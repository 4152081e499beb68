/*
 * Declares the link, helper, notification-permission and severity enumerations, their text forms,
 * and the plain records that AppState and the view exchange. Each record has a defaulted equality
 * operator, so two records are equal only when every field matches.
 */
#pragma once
// The small enumerations and lines shared by AppState and the view.

#include <cstdint>
#include <string>
#include <string_view>

namespace zevra {

enum class LinkState { starting, signed_out, connecting, connected, not_connected };
enum class HelperState { checking, not_installed, needs_repair, running };
enum class HelperAction { install, repair, none };
enum class NotificationPermission { unavailable, not_asked, denied, allowed };
enum class Severity { broken, degraded };

std::string_view to_text(LinkState value);
std::string_view to_text(HelperState value);
std::string_view to_text(HelperAction value);
std::string_view to_text(NotificationPermission value);
std::string_view to_text(Severity value);

// A default-made issue is broken and offers no remedy until the fields are set.
struct HelperIssue {
    std::string text;
    Severity severity = Severity::broken;
    HelperAction remedy = HelperAction::none;
    bool operator==(const HelperIssue&) const = default;
};

// The end of the lock is kept as text, as received, not as a parsed time.
struct LockedLine {
    std::string name;
    std::string until;
    bool operator==(const LockedLine&) const = default;
};

// A block line starts unlocked unless the flag is set.
struct BlockLine {
    std::string name;
    bool locked = false;
    bool operator==(const BlockLine&) const = default;
};

struct NextReminder {
    std::string title;
    std::int64_t at_ms = 0;
    bool operator==(const NextReminder&) const = default;
};

}  // namespace zevra
