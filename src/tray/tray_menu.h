#pragma once

#include <string>

namespace zevra {

struct App;

// Handles a click on the menu item with the given id: "window" shows the
// window, "open" opens the web app, "quit" ends the app; other ids do nothing.
void on_tray_menu(App& app, const std::string& id);

}  // namespace zevra
