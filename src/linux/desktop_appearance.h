#pragma once
// Follows the desktop's light/dark and reduced-motion settings, read from the
// freedesktop Settings portal, by mapping them onto GTK's own settings: the
// dark preference and animations. The web view's `prefers-color-scheme` and
// `prefers-reduced-motion` follow those at once, without a reload. Where no
// portal answers, the GTK theme's own preferences stand.
//
// The same reader tells others the desktop's colour scheme (the tray inks its
// icon by it): the portal's where one answers, else the GNOME interface key.
// Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "linux/desktop_color_scheme.h"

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
    DesktopAppearance() = default;
    ~DesktopAppearance();
    DesktopAppearance(const DesktopAppearance&) = delete;
    DesktopAppearance& operator=(const DesktopAppearance&) = delete;

    // Starts following the portal and returns at once: the session bus and
    // the portal are asked asynchronously, so a slow or hung portal never
    // holds up start-up. Called once.
    void follow();

    // "default", "prefer-dark" or "prefer-light": the portal's setting once
    // it has answered, the GNOME key's where no portal answers, "default"
    // while the portal has not answered yet.
    std::string color_scheme() const;

    // Runs `listener` after every change of the colour scheme (and when the
    // first answer arrives) until it is removed by the returned number.
    int add_color_scheme_listener(std::function<void()> listener);
    void remove_color_scheme_listener(int id);

private:
    static void on_bus(GObject*, GAsyncResult* result, gpointer self);
    static void on_read_all(GObject* bus, GAsyncResult* result, gpointer self);
    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* parameters, gpointer self);

    void apply(std::string_view key, GVariant* value);
    // No portal tells the colour scheme: the GNOME key stands in, followed.
    void fall_back_to_gnome_key();
    void color_scheme_changed();

    GCancellable* cancellable_ = g_cancellable_new();
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
    std::optional<guint32> portal_scheme_;
    std::unique_ptr<DesktopColorScheme> gnome_scheme_;
    std::map<int, std::function<void()>> listeners_;
    int next_listener_ = 0;
};

}  // namespace zevra
