/*
 * Shows, hides and wakes the main window in answer to the page and the desktop shell. The
 * window_shown flag in AppState makes the page's first `ready` show the window only once.
 */
#include "lib/main_window.h"

#include "lib/app.h"
#include "lib/window_events.h"

namespace zevra {

void show_main_window(App& app) {
    Shell& shell = app.shell();
    shell.set_activation_policy(ActivationPolicy::regular);
    if (shell.main_window_exists()) {
        shell.unminimize_main_window();
        shell.show_main_window();
        shell.focus_main_window();
    }
    if (!app.state) return;  // before setup there is nothing to note or wake
    app.state->lock()->window_shown = true;
    app.state->wake_both();
}

Result<void> ready(App& app, bool hour12) {
    auto locked = app.state->lock();
    locked->hour12 = hour12;
    // After a hidden start the window stays hidden, but the clock preference is still stored.
    if (locked->started_hidden) return {};
    const bool shown_before = locked->window_shown;
    // show_main_window takes the state lock itself, so the lock is released first.
    locked.unlock();
    if (!shown_before) show_main_window(app);
    return {};
}

void on_close_requested(App& app) {
    Shell& shell = app.shell();
    shell.hide_main_window();
    shell.set_activation_policy(ActivationPolicy::accessory);
}

void on_focus_gained(App& app) {
    if (app.state) app.state->wake_both();
}

void on_second_instance(App& app) { show_main_window(app); }

}  // namespace zevra
