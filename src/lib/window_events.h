#pragma once
// What the app does on the events of its window and of the desktop shell.

#include "util/result.h"

namespace zevra {

struct App;

// The page's `ready`: stores the 12-hour-clock preference and shows the
// window the first time, unless the app was started hidden.
Result<void> ready(App& app, bool hour12);

// A close request: the window is only hidden and the app leaves the taskbar.
void on_close_requested(App& app);

// The window gained the keyboard focus: both loops start a pass.
void on_focus_gained(App& app);

// The app was launched again while it runs (or activated by the desktop): the
// window is shown; the second launch's arguments are not looked at.
void on_second_instance(App& app);

}  // namespace zevra
