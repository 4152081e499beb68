#pragma once
// The desktop's light or dark preference as GTK-based desktops store it (the
// `color-scheme` key of org.gnome.desktop.interface), followed while it
// changes. A system without that key reads as having no preference.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace zevra {

class DesktopColorScheme {
public:
    // Call on the main thread; `on_change` runs there after every change.
    explicit DesktopColorScheme(std::function<void()> on_change);
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;
    ~DesktopColorScheme();

    // "default", "prefer-dark" or "prefer-light".
    std::string current() const;

private:
    static void on_changed(GSettings*, const char*, gpointer self);

    GSettings* settings_ = nullptr;
    std::function<void()> on_change_;
};

}  // namespace zevra
