#include "lib/main_window.h"

#include "lib/app.h"

namespace zevra {

void show_main_window(App& app) {
    Shell& shell = app.shell();
    shell.set_activation_policy(ActivationPolicy::regular);
    if (shell.main_window_exists()) {
        shell.unminimize_main_window();
        shell.show_main_window();
        shell.focus_main_window();
    }
    app.state->lock()->window_shown = true;
    app.state->wake_both();
}

}  // namespace zevra
