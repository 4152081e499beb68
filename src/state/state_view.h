#pragma once
// The page's whole view: a read-only projection of AppState, sent as the
// `state` event and answered to `get_state`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/view_types.h"

namespace zevra {

struct AppData;

struct SessionView {
    std::string title;
    std::int64_t started_at_ms = 0;
    double planned_min = 0;
    double paused_ms = 0;
    std::optional<std::int64_t> paused_at_ms;
    bool operator==(const SessionView&) const = default;
};

struct HelperView {
    HelperState state = HelperState::checking;
    std::vector<HelperIssue> issues;
    std::vector<std::string> notes;
    std::vector<LockedLine> locked;
    std::optional<std::string> version;
    HelperAction action = HelperAction::none;
    bool operator==(const HelperView&) const = default;
};

struct StateView {
    LinkState link = LinkState::starting;
    std::optional<std::string> link_detail;
    std::optional<std::string> notice;
    std::optional<std::string> email;
    std::optional<SessionView> session;
    std::int64_t clock_offset_ms = 0;
    std::vector<BlockLine> blocks;
    HelperView helper;
    bool helper_busy = false;
    std::optional<std::string> helper_other_account;
    bool installer = false;
    NotificationPermission notifications = NotificationPermission::not_asked;
    std::uint64_t reminders_upcoming = 0;
    std::optional<NextReminder> next_reminder;
    bool autostart = false;
    std::string version;
    std::string web_origin;
    std::optional<std::string> server_note;
    bool operator==(const StateView&) const = default;
};

// The app's version as the page shows it.
inline constexpr const char* app_version = "0.1.0";

// Builds the view; the caller holds the AppState lock.
StateView build_state_view(const AppData& data);

// Appends the view as compact JSON.
void write_state_view(const StateView& view, std::string& out);

}  // namespace zevra
