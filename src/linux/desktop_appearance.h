#pragma once
// Follows the desktop's light/dark and reduced-motion settings, read from the
// freedesktop Settings portal, by mapping them onto GTK's own settings: the
// dark preference and animations. The web view's `prefers-color-scheme` and
// `prefers-reduced-motion` follow those at once, without a reload. Where no
// portal answers, the GTK theme's own preferences stand. Main thread only.

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

namespace zevra {

// What one portal setting asks of GTK: a boolean GtkSettings property set on
// or off, or left to the theme (`value` empty).
struct GtkPreference {
    const char* property;
    std::optional<bool> value;
};

// The GTK preference for one setting of the portal's appearance namespace;
// nothing for keys this app does not follow or values of the wrong type.
// Unknown values count as "no preference".
std::optional<GtkPreference> gtk_preference_for(std::string_view key, GVariant* value);

class DesktopAppearance {
public:
    // Starts following the portal and returns at once: the session bus and
    // the portal are asked asynchronously, so a slow or hung portal never
    // holds up start-up.
    DesktopAppearance();
    ~DesktopAppearance();
    DesktopAppearance(const DesktopAppearance&) = delete;
    DesktopAppearance& operator=(const DesktopAppearance&) = delete;

private:
    static void on_bus(GObject*, GAsyncResult* result, gpointer self);
    static void on_read_all(GObject* bus, GAsyncResult* result, gpointer self);
    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* parameters, gpointer self);

    void apply(std::string_view key, GVariant* value);

    GCancellable* cancellable_ = g_cancellable_new();
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
};

}  // namespace zevra
