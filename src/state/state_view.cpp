/*
 * Turns the app's data into the page's view and writes that view as compact JSON. build_state_view
 * copies plain fields from AppData, keeps signed-in data only while a token exists, and derives
 * the session's millisecond times and any second account linked to the helper. The write functions
 * below then add every key of StateView in a fixed order, through small helpers that join values
 * with commas and write null for each absent optional. No state lives here beyond the AppData
 * passed in and the output string appended to.
 */
#include "state/state_view.h"

#include "lib/config.h"
#include "state/app_state.h"
#include "state/time_text.h"
#include "util/json_text.h"
#include "util/unicode.h"

namespace zevra {
namespace {

// Gives nothing when there is no session, when it has ended, or when its start time cannot be
// parsed. A title that trims to empty falls back to the default, so "  Essay " becomes "Essay" and
// "   " becomes "Focus session".
std::optional<SessionView> session_view(const std::optional<Session>& session) {
    if (!session || session->endedAt) return std::nullopt;
    const auto started = parse_timestamp(session->startedAt);
    if (!started) return std::nullopt;
    SessionView view;
    const std::string_view title =
        session->itemTitle ? trim_white_space(*session->itemTitle) : std::string_view{};
    view.title = title.empty() ? "Focus session" : std::string(title);
    view.started_at_ms = unix_millis(*started);
    view.planned_min = session->planned;
    view.paused_ms = session->pausedMs;
    // A pausedAt that fails to parse leaves paused_at_ms absent without dropping the session, and
    // paused_ms is still copied either way.
    if (session->pausedAt) {
        if (const auto paused = parse_timestamp(*session->pausedAt)) {
            view.paused_at_ms = unix_millis(*paused);
        }
    }
    return view;
}

// Names the helper's account only when the helper is running or needs repair, a token is held, and
// both emails are set and differ. For example, email a@x and helper_email b@x while running gives
// b@x, but equal emails or a missing token give nothing.
std::optional<std::string> other_helper_account(const AppData& data) {
    const auto& email = data.settings.email;
    const auto& helper_email = data.settings.helper_email;
    const bool helper_follows = data.helper_state == HelperState::needs_repair ||
                                data.helper_state == HelperState::running;
    if (helper_follows && data.token && email && helper_email && *email != *helper_email) {
        return helper_email;
    }
    return std::nullopt;
}

void append_text_or_null(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        append_json_string(out, *text);
    } else {
        out += "null";
    }
}

void append_int_or_null(std::string& out, const std::optional<std::int64_t>& value) {
    out += value ? std::to_string(*value) : "null";
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_key(std::string& out, std::string_view key) {
    append_json_string(out, key);
    out += ':';
}

// write_one must append its element to out itself; commas go only between elements, so an empty
// list becomes [] and one element gets no comma.
template <class T, class WriteOne>
void append_list(std::string& out, const std::vector<T>& list, WriteOne write_one) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        write_one(list[i]);
    }
    out += ']';
}

// The two doubles go through append_json_double, while started_at_ms is an integer written with
// std::to_string.
void append_session(std::string& out, const SessionView& session) {
    out += '{';
    append_key(out, "title"), append_json_string(out, session.title), out += ',';
    append_key(out, "started_at_ms"), out += std::to_string(session.started_at_ms), out += ',';
    append_key(out, "planned_min"), append_json_double(out, session.planned_min), out += ',';
    append_key(out, "paused_ms"), append_json_double(out, session.paused_ms), out += ',';
    append_key(out, "paused_at_ms"), append_int_or_null(out, session.paused_at_ms);
    out += '}';
}

// Issues, notes and locked lines are each written as arrays in their stored order, and an absent
// version becomes null.
void append_helper(std::string& out, const HelperView& helper) {
    out += '{';
    append_key(out, "state"), append_json_string(out, to_text(helper.state)), out += ',';
    append_key(out, "issues");
    append_list(out, helper.issues, [&](const HelperIssue& issue) {
        out += '{';
        append_key(out, "severity"), append_json_string(out, to_text(issue.severity)), out += ',';
        append_key(out, "text"), append_json_string(out, issue.text), out += ',';
        append_key(out, "remedy"), append_json_string(out, to_text(issue.remedy));
        out += '}';
    });
    out += ',';
    append_key(out, "notes");
    append_list(out, helper.notes, [&](const std::string& note) { append_json_string(out, note); });
    out += ',';
    append_key(out, "locked");
    append_list(out, helper.locked, [&](const LockedLine& line) {
        out += '{';
        append_key(out, "name"), append_json_string(out, line.name), out += ',';
        append_key(out, "until"), append_json_string(out, line.until);
        out += '}';
    });
    out += ',';
    append_key(out, "version"), append_text_or_null(out, helper.version), out += ',';
    append_key(out, "action"), append_json_string(out, to_text(helper.action));
    out += '}';
}

}  // namespace

// Without a token, the session, blocks, reminder count and next reminder keep their defaults. The
// email is still shown while the link is starting, even with no token. The helper fields,
// notifications and autostart are copied in every case.
StateView build_state_view(const AppData& data) {
    StateView view;
    const bool signed_in = data.token.has_value();
    view.link = data.link;
    view.link_detail = data.link_detail;
    view.notice = data.notice;
    if (signed_in || data.link == LinkState::starting) view.email = data.settings.email;
    if (signed_in) {
        view.session = session_view(data.session);
        view.blocks = data.blocks;
        view.reminders_upcoming = data.reminders_upcoming;
        view.next_reminder = data.next_reminder;
    }
    view.clock_offset_ms = data.clock_offset_ms;
    view.helper = HelperView{data.helper_state, data.helper_issues, data.helper_notes,
                             data.helper_locked, data.helper_version, data.helper_action};
    view.helper_busy = data.helper_busy;
    view.helper_other_account = other_helper_account(data);
    view.installer = data.installer;
    view.notifications = data.notifications;
    view.autostart = data.autostart;
    view.version = app_version;
    view.web_origin = data.web_base;
    // server_note is set only when the API base differs from default_base_url, so the default
    // server leaves it null.
    if (data.api_base != default_base_url) view.server_note = data.api_base;
    return view;
}

// Every key is written on every call, with absent optionals as null, so the page always receives
// the same set of keys in the same order.
void write_state_view(const StateView& view, std::string& out) {
    out += '{';
    append_key(out, "link"), append_json_string(out, to_text(view.link)), out += ',';
    append_key(out, "link_detail"), append_text_or_null(out, view.link_detail), out += ',';
    append_key(out, "notice"), append_text_or_null(out, view.notice), out += ',';
    append_key(out, "email"), append_text_or_null(out, view.email), out += ',';
    append_key(out, "session");
    if (view.session) {
        append_session(out, *view.session);
    } else {
        out += "null";
    }
    out += ',';
    // to_string keeps the minus sign of a negative offset, so -1500 is written as -1500.
    append_key(out, "clock_offset_ms"), out += std::to_string(view.clock_offset_ms), out += ',';
    append_key(out, "blocks");
    append_list(out, view.blocks, [&](const BlockLine& block) {
        out += '{';
        append_key(out, "name"), append_json_string(out, block.name), out += ',';
        append_key(out, "locked"), append_bool(out, block.locked);
        out += '}';
    });
    out += ',';
    append_key(out, "helper"), append_helper(out, view.helper), out += ',';
    append_key(out, "helper_busy"), append_bool(out, view.helper_busy), out += ',';
    append_key(out, "helper_other_account"), append_text_or_null(out, view.helper_other_account);
    out += ',';
    append_key(out, "installer"), append_bool(out, view.installer), out += ',';
    append_key(out, "notifications"), append_json_string(out, to_text(view.notifications));
    out += ',';
    // The count is unsigned, so it never carries a sign.
    append_key(out, "reminders_upcoming"), out += std::to_string(view.reminders_upcoming);
    out += ',';
    append_key(out, "next_reminder");
    if (view.next_reminder) {
        out += '{';
        append_key(out, "at_ms"), out += std::to_string(view.next_reminder->at_ms), out += ',';
        append_key(out, "title"), append_json_string(out, view.next_reminder->title);
        out += '}';
    } else {
        out += "null";
    }
    out += ',';
    append_key(out, "autostart"), append_bool(out, view.autostart), out += ',';
    append_key(out, "version"), append_json_string(out, view.version), out += ',';
    append_key(out, "web_origin"), append_json_string(out, view.web_origin), out += ',';
    append_key(out, "server_note"), append_text_or_null(out, view.server_note);
    out += '}';
}

}  // namespace zevra
