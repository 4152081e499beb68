// A stand-in for the desktop's Settings portal on a private session bus: owns
// org.freedesktop.portal.Desktop and serves the appearance settings, as a
// desktop does. Each line on standard input "KEY VALUE" (a key of
// org.freedesktop.appearance and an unsigned number) changes that setting and
// emits SettingChanged, as switching it in the desktop's settings would.
//
//   fake_settings_portal [--color-scheme N] [--reduced-motion N] [--silent]
//
// With --silent, ReadAll calls are held unanswered, like a portal that hangs.
// Prints "ready" once it owns the name; ends when standard input closes.

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// main exits with 1 unless this process becomes the name's primary owner.
constexpr const char* bus_name = "org.freedesktop.portal.Desktop";
constexpr const char* object_path = "/org/freedesktop/portal/desktop";
constexpr const char* interface_name = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";

// Only ReadAll, the SettingChanged signal and a read-only version property are declared; Read and
// other portal methods are not.
constexpr const char* introspection = R"(
<node>
  <interface name='org.freedesktop.portal.Settings'>
    <method name='ReadAll'>
      <arg type='as' name='namespaces' direction='in'/>
      <arg type='a{sa{sv}}' name='value' direction='out'/>
    </method>
    <signal name='SettingChanged'>
      <arg type='s' name='namespace'/>
      <arg type='s' name='key'/>
      <arg type='v' name='value'/>
    </signal>
    <property name='version' type='u' access='read'/>
  </interface>
</node>)";

struct Portal {
    // Keyed without the option's dashes: "--color-scheme 2" stores "color-scheme" = 2.
    std::map<std::string, guint32> settings;  // org.freedesktop.appearance
    bool silent = false;
    // While silent, invocations are kept here and never answered, so a caller sees only its own
    // timeout.
    std::vector<GDBusMethodInvocation*> held;
    GDBusConnection* connection = nullptr;
    GMainLoop* loop = nullptr;
};

// An empty list asks for every namespace. Otherwise appearance is served when it is named exactly
// or through "org.freedesktop.*", the only pattern recognised, so ["org.gnome.*"] gets an empty
// reply.
bool wants_appearance(GVariant* parameters) {
    GVariantIter* namespaces = nullptr;
    g_variant_get(parameters, "(as)", &namespaces);
    bool wanted = g_variant_iter_n_children(namespaces) == 0;
    const gchar* name = nullptr;
    // "&s" borrows each string from the variant instead of copying it.
    while (g_variant_iter_loop(namespaces, "&s", &name)) {
        const std::string pattern = name;
        if (pattern == appearance || pattern == "org.freedesktop.*") wanted = true;
    }
    g_variant_iter_free(namespaces);
    return wanted;
}

// Every method call lands here; ReadAll is the only declared method, so the name is not checked.
void method_called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& portal = *static_cast<Portal*>(data);
    if (portal.silent) {
        portal.held.push_back(invocation);  // never answered
        return;
    }
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    if (wants_appearance(parameters)) {
        GVariantBuilder keys;
        g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
        for (const auto& [key, value] : portal.settings) {
            g_variant_builder_add(&keys, "{sv}", key.c_str(), g_variant_new_uint32(value));
        }
        g_variant_builder_add(&all, "{sa{sv}}", appearance, &keys);
    }
    // When appearance is not wanted, the reply is an empty a{sa{sv}} map rather than an error.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
}

// Answers 2 for any property read; version is the only declared property.
GVariant* property_read(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GError**, gpointer) {
    return g_variant_new_uint32(2);
}

// Runs on input or hang-up; end of input or a read error quits the main loop, which ends the
// program.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
    auto& portal = *static_cast<Portal*>(data);
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(portal.loop);
        return G_SOURCE_REMOVE;
    }
    std::istringstream words(line);
    g_free(line);
    std::string key;
    guint32 value = 0;
    // A malformed line is reported and skipped, and the portal keeps serving; any key is accepted,
    // not only the two command-line ones.
    if (!(words >> key >> value)) {
        std::fprintf(stderr, "fake portal: expected \"KEY VALUE\"\n");
        return G_SOURCE_CONTINUE;
    }
    // Stored before the signal, so a ReadAll made after it already sees the new value.
    portal.settings[key] = value;
    g_dbus_connection_emit_signal(portal.connection, nullptr, object_path, interface_name,
                                  "SettingChanged",
                                  g_variant_new("(ssv)", appearance, key.c_str(),
                                                g_variant_new_uint32(value)),
                                  nullptr);
    // Flushed first, so once the test reads "changed KEY" the signal has already left for the bus.
    g_dbus_connection_flush_sync(portal.connection, nullptr, nullptr);
    std::printf("changed %s\n", key.c_str());
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    Portal portal;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--silent") {
            portal.silent = true;
        } else if ((option == "--color-scheme" || option == "--reduced-motion") && i + 1 < argc) {
            // atoi yields 0 for text that is not a number.
            portal.settings[option.substr(2)] = static_cast<guint32>(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "fake portal: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    GError* error = nullptr;
    portal.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!portal.connection) {
        std::fprintf(stderr, "fake portal: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    // Static because the registration keeps a pointer to the table; there is no set-property
    // handler.
    static const GDBusInterfaceVTable vtable{method_called, property_read, nullptr, {}};
    g_dbus_connection_register_object(portal.connection, object_path, node->interfaces[0], &vtable,
                                      &portal, nullptr, nullptr);
    g_dbus_node_info_unref(node);

    // The name is requested with a synchronous call so the outcome is known before "ready" is
    // printed; if the call fails, result stays 0 and the program exits.
    GVariant* reply = g_dbus_connection_call_sync(
        portal.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", bus_name, 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 result = 0;
    if (reply) g_variant_get(reply, "(u)", &result), g_variant_unref(reply);
    if (result != 1 /* primary owner */) {
        std::fprintf(stderr, "fake portal: cannot own %s\n", bus_name);
        return 1;
    }

    portal.loop = g_main_loop_new(nullptr, FALSE);
    // File descriptor 0 is standard input, the channel the "KEY VALUE" lines arrive on.
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &portal);
    // Printed only after the object is registered and the name owned, so a client that reads it
    // can call at once.
    std::printf("ready\n");
    std::fflush(stdout);
    g_main_loop_run(portal.loop);
    g_io_channel_unref(input);
    g_main_loop_unref(portal.loop);
    g_object_unref(portal.connection);
    return 0;
}
