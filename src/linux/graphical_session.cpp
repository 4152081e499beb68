/*
 * Decides whether a launch can go on: a display named in the environment suffices, and otherwise a
 * running instance that owns the app's name on the session bus can take the launch over.
 */
#include "linux/graphical_session.h"

#include <gio/gio.h>

#include <cstdlib>

namespace zevra {
namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The running instance owns the app's name on the session bus.
bool instance_running(const std::string& app_id) {
    // Any failure counts as no running instance: no session bus, or a NameHasOwner call that
    // errors or gets no reply within the default timeout.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", app_id.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

}  // namespace

bool graphical_session_available() { return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY"); }

bool launch_lacks_display(const std::string& app_id, bool may_hand_over) {
    // The bus is asked only when no display is set, and only if the launch may hand over.
    if (graphical_session_available()) return false;
    return !may_hand_over || !instance_running(app_id);
}

}  // namespace zevra
