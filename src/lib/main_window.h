#pragma once

namespace zevra {

struct App;

// Shows the window "main": regular activation policy, unminimize, show, focus;
// notes that it has been shown; wakes both loops. Never fails.
void show_main_window(App& app);

}  // namespace zevra
