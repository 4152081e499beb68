#pragma once
// The three texts of the menu bar, computed from AppState: the title beside
// the icon (the clock), the focus-session line and the link line.

#include <cstdint>
#include <optional>
#include <string>

#include "api/records.h"
#include "state/app_state.h"
#include "state/time_text.h"

namespace zevra {

struct TrayTexts {
    std::string title;
    std::string session_line;
    std::string link_line;
    bool operator==(const TrayTexts&) const = default;
};

// The system clock moved by the service's clock offset.
Instant corrected_now(Instant system_now, std::int64_t clock_offset_ms);

// Milliseconds the session has run (never below 0), pauses left out; nothing
// when `startedAt` cannot be read.
std::optional<std::int64_t> session_elapsed_ms(const Session& session, Instant now);

// "m:ss" under an hour, else "h:mm:ss", rounded up to whole seconds.
std::string duration_text(std::int64_t ms);

// The session that counts for the menu bar: only with a sign-in token and
// while it has not ended.
const Session* running_session(const AppData& data);

std::string tray_title(const AppData& data, Instant now);
std::string session_line(const AppData& data, Instant now);
std::string link_line(LinkState link);

TrayTexts tray_texts(const AppData& data, Instant now);

}  // namespace zevra
