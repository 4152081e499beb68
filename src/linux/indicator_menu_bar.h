#pragma once
// The menu-bar item on Linux: an Ayatana application indicator (a
// StatusNotifierItem on the session bus) with a GTK menu and a text label.

#include "linux/desktop_appearance.h"
#include "platform/menu_bar.h"

namespace zevra {

class IndicatorMenuBar : public MenuBar {
public:
    // The item inks its icon for the desktop's colour scheme as `appearance`
    // tells it, which must outlive the item.
    explicit IndicatorMenuBar(DesktopAppearance& appearance) : appearance_(appearance) {}

    // Call on the GTK main thread, after GTK is initialised.
    Result<std::unique_ptr<MenuBarItem>> build(const MenuBarSpec& spec) override;

private:
    DesktopAppearance& appearance_;
};

}  // namespace zevra
