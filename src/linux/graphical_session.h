#pragma once
// Whether the app can show anything: a graphical session to open its window
// on, or a running instance that takes the launch over.

#include <optional>
#include <string>

namespace zevra {

// The one line printed when the app cannot start for want of a display.
inline constexpr const char* no_graphical_session_message =
    "zevra: no graphical session (DISPLAY and WAYLAND_DISPLAY are not set)";

// DISPLAY or WAYLAND_DISPLAY names a display (set and not empty).
bool graphical_session_available();

// Whether this launch cannot go on: there is no display and no running
// instance of `app_id` on the session bus to hand the launch to (a launch
// that may not hand over, as in automation mode, always needs a display).
// A second launch without a display still reaches the running app.
bool launch_lacks_display(const std::string& app_id, bool may_hand_over);

}  // namespace zevra
