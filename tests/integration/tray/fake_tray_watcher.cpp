// A stand-in for a desktop panel's tray watcher on a private session bus: it
// owns the status-notifier watcher name and accepts every item, so the
// indicator library takes its normal path instead of falling back to an
// old-style status icon. Prints "ready" once the name is owned, then serves
// until it is killed.
#include <gio/gio.h>

#include <cstdio>

namespace {

constexpr const char* watcher_xml = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)";

void on_call(GDBusConnection* bus, const char* sender, const char*, const char*,
             const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
             gpointer) {
    if (g_str_equal(method, "RegisterStatusNotifierItem")) {
        const char* item = nullptr;
        g_variant_get(parameters, "(&s)", &item);
        // The library registers its object path; the item's owner is the caller.
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher",
                                      "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierItemRegistered",
                                      g_variant_new("(s)", sender), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const char*, const char*, const char*, const char* property,
                 GError**, gpointer) {
    if (g_str_equal(property, "IsStatusNotifierHostRegistered")) return g_variant_new_boolean(TRUE);
    if (g_str_equal(property, "ProtocolVersion")) return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
}

const GDBusInterfaceVTable watcher_vtable = {on_call, on_get, nullptr, {}};

}  // namespace

int main() {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(watcher_xml, &error);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!node || !bus) {
        std::fprintf(stderr, "fake tray watcher: %s\n", error ? error->message : "no bus");
        return 1;
    }
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0],
                                      &watcher_vtable, nullptr, nullptr, &error);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name_on_connection(
        bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, gpointer) {
            std::puts("ready");
            std::fflush(stdout);
        },
        [](GDBusConnection*, const char*, gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
        },
        loop, nullptr);
    g_main_loop_run(loop);
    return 1;  // the name was lost or never owned
}
