#include "linux/desktop_appearance.h"

namespace zevra {
namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";

// The portal's values: color-scheme 1 prefers dark, 2 prefers light;
// reduced-motion 1 asks for reduced motion. Anything else is no preference.
constexpr guint32 prefer_dark = 1;
constexpr guint32 prefer_light = 2;
constexpr guint32 reduce_motion = 1;

// Frees the error of a call that got no answer; false when the call was
// cancelled, as the app's reader is being destroyed.
bool unanswered_not_cancelled(GError* error) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    return !cancelled;
}

// The portal's colour-scheme value in the GNOME key's words: "prefer-dark",
// "prefer-light", or "default" for no preference and unknown values.
std::string color_scheme_name(guint32 portal_value) {
    if (portal_value == prefer_dark) return "prefer-dark";
    if (portal_value == prefer_light) return "prefer-light";
    return "default";
}

}  // namespace

std::optional<GtkPreference> gtk_preference_for(std::string_view key, GVariant* value) {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return std::nullopt;
    const guint32 number = g_variant_get_uint32(value);
    if (key == "color-scheme") {
        GtkPreference dark{"gtk-application-prefer-dark-theme", std::nullopt};
        if (number == prefer_dark) dark.value = true;
        if (number == prefer_light) dark.value = false;
        return dark;
    }
    if (key == "reduced-motion") {
        GtkPreference animations{"gtk-enable-animations", std::nullopt};
        if (number == reduce_motion) animations.value = false;
        return animations;
    }
    return std::nullopt;
}

void DesktopAppearance::follow() {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &DesktopAppearance::on_bus, this);
}

std::string DesktopAppearance::color_scheme() const {
    if (portal_scheme_) return color_scheme_name(*portal_scheme_);
    if (gnome_scheme_) return gnome_scheme_->current();
    return "default";
}

int DesktopAppearance::add_color_scheme_listener(std::function<void()> listener) {
    listeners_.emplace(next_listener_, std::move(listener));
    return next_listener_++;
}

void DesktopAppearance::remove_color_scheme_listener(int id) { listeners_.erase(id); }

void DesktopAppearance::color_scheme_changed() {
    // A copy, so a listener may remove itself.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener();
}

void DesktopAppearance::fall_back_to_gnome_key() {
    if (portal_scheme_ || gnome_scheme_) return;
    gnome_scheme_ = std::make_unique<DesktopColorScheme>([this] { color_scheme_changed(); });
    color_scheme_changed();
}

DesktopAppearance::~DesktopAppearance() {
    g_cancellable_cancel(cancellable_);
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (bus_) g_object_unref(bus_);
    g_object_unref(cancellable_);
}

void DesktopAppearance::on_bus(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
        // Without a session bus there is no portal: the theme's preferences stand.
        if (unanswered_not_cancelled(error)) {
            static_cast<DesktopAppearance*>(self)->fall_back_to_gnome_key();
        }
        return;
    }
    auto& appearance = *static_cast<DesktopAppearance*>(self);
    appearance.bus_ = bus;
    // Listen first, then read, so no change between the two is missed.
    appearance.subscription_ = g_dbus_connection_signal_subscribe(
        bus, portal_name, settings_interface, "SettingChanged", portal_path,
        appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE, &DesktopAppearance::on_setting_changed,
        self, nullptr);
    // ReadAll answers both settings at once and exists in every version of
    // the interface (ReadOne only from version 2, and Read wraps its value
    // twice).
    const gchar* namespaces[] = {appearance_namespace, nullptr};
    g_dbus_connection_call(bus, portal_name, portal_path, settings_interface, "ReadAll",
                           g_variant_new("(^as)", namespaces), G_VARIANT_TYPE("(a{sa{sv}})"),
                           G_DBUS_CALL_FLAGS_NONE, -1, appearance.cancellable_,
                           &DesktopAppearance::on_read_all, self);
}

void DesktopAppearance::on_read_all(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (!reply) {
        // No portal (or one without these settings): the theme's preferences stand.
        if (unanswered_not_cancelled(error)) {
            static_cast<DesktopAppearance*>(self)->fall_back_to_gnome_key();
        }
        return;
    }
    auto& appearance = *static_cast<DesktopAppearance*>(self);
    GVariant* namespaces = g_variant_get_child_value(reply, 0);
    GVariant* settings =
        g_variant_lookup_value(namespaces, appearance_namespace, G_VARIANT_TYPE("a{sv}"));
    if (settings) {
        GVariantIter iter;
        g_variant_iter_init(&iter, settings);
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        while (g_variant_iter_loop(&iter, "{&sv}", &key, &value)) appearance.apply(key, value);
        g_variant_unref(settings);
    }
    g_variant_unref(namespaces);
    g_variant_unref(reply);
    // A portal without the colour scheme tells nothing of it.
    appearance.fall_back_to_gnome_key();
}

void DesktopAppearance::on_setting_changed(GDBusConnection*, const gchar*, const gchar*,
                                           const gchar*, const gchar*, GVariant* parameters,
                                           gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
    static_cast<DesktopAppearance*>(self)->apply(key, value);
    g_variant_unref(value);
}

void DesktopAppearance::apply(std::string_view key, GVariant* value) {
    const std::optional<GtkPreference> preference = gtk_preference_for(key, value);
    if (!preference) return;
    if (GtkSettings* settings = gtk_settings_get_default()) {
        if (preference->value) {
            g_object_set(settings, preference->property, gboolean(*preference->value), nullptr);
        } else {
            gtk_settings_reset_property(settings, preference->property);
        }
    }
    if (key == "color-scheme") {
        // The portal answers for the colour scheme from now on.
        gnome_scheme_.reset();
        portal_scheme_ = g_variant_get_uint32(value);
        color_scheme_changed();
    }
}

}  // namespace zevra
