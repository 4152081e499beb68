/*
 * Routes a menu-bar click by its entry id to showing the window, opening the web app or exiting.
 */
#include "tray/tray_menu.h"

#include "lib/app.h"
#include "lib/main_window.h"
#include "lib/open_url.h"

namespace zevra {

void on_tray_menu(App& app, const std::string& id) {
    if (id == "window") {
        show_main_window(app);
    } else if (id == "open") {
        // The base is copied so the AppState lock is released at the end of this statement, before
        // the URL is opened. "/app" is appended to the copy.
        const std::string web_base = app.state->lock()->web_base;
        open_url(app.platform.opener, web_base + "/app");
    } else if (id == "quit") {
        app.shell().exit(0);
    }
}

}  // namespace zevra
