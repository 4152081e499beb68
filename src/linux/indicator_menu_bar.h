#pragma once
// The menu-bar item on Linux: an Ayatana application indicator (a
// StatusNotifierItem on the session bus) with a GTK menu and a text label.

#include "platform/menu_bar.h"

namespace zevra {

class IndicatorMenuBar : public MenuBar {
public:
    // Call on the GTK main thread, after GTK is initialised.
    Result<std::unique_ptr<MenuBarItem>> build(const MenuBarSpec& spec) override;
};

}  // namespace zevra
