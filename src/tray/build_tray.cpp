/*
 * Describes the menu bar: its icon, tooltip, seven entries including two default-made ones, and a
 * click handler that passes each entry id to on_tray_menu. The platform builds the item from that
 * description, and the app keeps the result as its TrayState. The disabled "session" and "link"
 * entries start with placeholder texts that refresh_tray later replaces by these ids.
 */
#include "tray/build_tray.h"

#include <memory>

#include "lib/app.h"
#include "tray/tray_icon.h"
#include "tray/tray_menu.h"
#include "tray/tray_state.h"

namespace zevra {

Result<void> build_tray(App& app) {
    // The click handler captures app by reference, so app must outlive the built menu-bar item.
    MenuBarSpec spec{
        .id = "zevra",
        .tooltip = "Zevra",
        .icon_png = tray_icon_png(),
        .entries =
            {
                {.id = "open", .text = "Open Zevra", .enabled = true},
                {},
                {.id = "session", .text = "No focus session", .enabled = false},
                {.id = "link", .text = "Not connected", .enabled = false},
                {},
                {.id = "window", .text = "Show window", .enabled = true},
                {.id = "quit", .text = "Quit Zevra", .enabled = true},
            },
        .on_click = [&app](const std::string& id) { on_tray_menu(app, id); },
    };
    auto item = app.platform.menu_bar.build(spec);
    // On failure app.tray stays unset, and refresh_tray then does nothing.
    if (!item) return fail(item.error());
    app.tray = std::make_shared<TrayState>(std::move(item).value());
    return {};
}

}  // namespace zevra
