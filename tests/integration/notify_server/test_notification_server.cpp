#include "test_notification_server.h"

#include <future>
#include <stdexcept>
#include <string_view>

namespace zevra::testing {
namespace {

constexpr const char* name = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";

// Only the first interface of this node is registered, at path; the signals are listed so
// introspection shows the ones invoke_action emits.
constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg direction="in" type="s" name="app_name"/>
      <arg direction="in" type="u" name="replaces_id"/>
      <arg direction="in" type="s" name="app_icon"/>
      <arg direction="in" type="s" name="summary"/>
      <arg direction="in" type="s" name="body"/>
      <arg direction="in" type="as" name="actions"/>
      <arg direction="in" type="a{sv}" name="hints"/>
      <arg direction="in" type="i" name="expire_timeout"/>
      <arg direction="out" type="u" name="id"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u" name="id"/></method>
    <method name="GetCapabilities"><arg direction="out" type="as" name="capabilities"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s" name="name"/>
      <arg direction="out" type="s" name="vendor"/>
      <arg direction="out" type="s" name="version"/>
      <arg direction="out" type="s" name="spec_version"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

// Asks the bus for a name (or gives it back) and waits for the answer.
bool bus_call(GDBusConnection* connection, const char* method, GVariant* arguments) {
    // Blocks for up to 5000 ms; the reply must have type (u), or the call yields null and counts
    // as failure.
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, arguments, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return false;
    std::uint32_t result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // Any other code, or no reply at all, gives false.
    return result == 1;  // primary owner / released
}

// Runs once as an idle source in the server's context, so the quit happens on the loop's own
// thread.
gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

TestNotificationServer::TestNotificationServer() {
    std::promise<std::string> started;
    // started is captured by reference; it stays alive because the constructor blocks on its
    // future below.
    thread_ = std::thread([this, &started] {
        // Made thread-default before serve so that the connection created there dispatches
        // method_called and timers in context_.
        g_main_context_push_thread_default(context_);
        std::string failure;
        serve(failure);
        started.set_value(failure);
        // On failure the loop never runs and the thread ends, letting the constructor join it.
        if (failure.empty()) g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    const std::string failure = started.get_future().get();
    if (!failure.empty()) {
        // Joined before throwing, since destroying a joinable std::thread calls std::terminate.
        thread_.join();
        throw std::runtime_error(failure);
    }
}

TestNotificationServer::~TestNotificationServer() {
    // Answers every call held while silent.
    set_silent(false);
    std::deque<GDBusMethodInvocation*> delayed;
    {
        // Emptied under the lock so that timers firing later find nothing and remove themselves.
        std::lock_guard lock(mutex_);
        delayed.swap(delayed_);
    }
    for (GDBusMethodInvocation* invocation : delayed) {
        // Each delayed question gets its answer now instead of waiting for its timer.
        answer("GetServerInformation", nullptr, invocation);
    }
    bus_call(connection_, "ReleaseName", g_variant_new("(s)", name));
    // Quits from inside the loop: a quit sent before the thread has entered
    // g_main_loop_run would be lost, and the join would wait for ever.
    g_main_context_invoke(context_, quit_loop, loop_);
    thread_.join();
    // Closed only after the loop has stopped, so no callback runs on a connection being torn down.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void TestNotificationServer::serve(std::string& failure) {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) {
        failure = "no session bus";
        return;
    }
    // A private connection, not the shared bus singleton; the message-bus flag makes it register
    // with the bus and get a unique name.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!connection_) {
        failure = "cannot connect to the session bus";
        return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    // Only method calls are handled; there are no properties.
    static const GDBusInterfaceVTable vtable{method_called, nullptr, nullptr, {}};
    const guint registration = g_dbus_connection_register_object(
        connection_, path, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    if (registration == 0) {
        failure = "cannot register the server object";
        return;
    }
    // Fails unless the reply is 1, so a name already owned elsewhere makes the constructor throw.
    if (!bus_call(connection_, "RequestName", g_variant_new("(su)", name, 4u))) {
        failure = "another notification server owns the name";
    }
}

void TestNotificationServer::method_called(GDBusConnection*, const gchar*, const gchar*,
                                           const gchar*, const gchar* method,
                                           GVariant* parameters,
                                           GDBusMethodInvocation* invocation, gpointer self) {
    auto& server = *static_cast<TestNotificationServer*>(self);
    {
        std::lock_guard lock(server.mutex_);
        // Silence is checked first, so it holds GetServerInformation too, even with a presence
        // delay set.
        if (server.silent_) {
            server.held_.push_back(invocation);  // answering later consumes it
            return;
        }
        if (server.presence_delay_ > std::chrono::milliseconds(0) &&
            std::string_view(method) == "GetServerInformation") {
            server.delayed_.push_back(invocation);
            // One timer per question, each firing presence_delay_ milliseconds later on the
            // server's context.
            GSource* timer = g_timeout_source_new(server.presence_delay_.count());
            g_source_set_callback(timer, answer_delayed, self, nullptr);
            g_source_attach(timer, server.context_);
            // The context keeps its own reference to the attached source.
            g_source_unref(timer);
            return;
        }
    }
    // Called outside the lock because answer takes mutex_ for Notify, and std::mutex is not
    // recursive.
    server.answer(method, parameters, invocation);
}

// Every question waits as long, so each timer answers the oldest one.
gboolean TestNotificationServer::answer_delayed(gpointer self) {
    auto& server = *static_cast<TestNotificationServer*>(self);
    GDBusMethodInvocation* invocation = nullptr;
    {
        std::lock_guard lock(server.mutex_);
        // Empty when the destructor has already answered the queued questions.
        if (server.delayed_.empty()) return G_SOURCE_REMOVE;
        invocation = server.delayed_.front();
        server.delayed_.pop_front();
    }
    server.answer("GetServerInformation", nullptr, invocation);
    return G_SOURCE_REMOVE;
}

void TestNotificationServer::answer(const std::string& called, GVariant* parameters,
                                    GDBusMethodInvocation* invocation) {
    if (called == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "zevra-test", "zevra", "1", "1.2"));
    } else if (called == "GetCapabilities") {
        const gchar* capabilities[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(^as)", capabilities));
    } else if (called == "CloseNotification") {
        // A null value sends an empty reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (called == "Notify") {
        const gchar *app_name, *icon, *summary, *body;
        guint32 replaces;
        GVariantIter* actions;
        GVariant* hints;
        gint32 expire;
        // The &s strings borrow from parameters; the actions iterator and the hints variant are
        // new and must be freed on every path.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &replaces, &icon, &summary,
                      &body, &actions, &hints, &expire);
        // A summary "refuse:<error name>" is answered with that D-Bus error.
        const std::string_view refusal = summary;
        if (refusal.starts_with("refuse:")) {
            // Drops the 7 characters of "refuse:", so "refuse:x.Y" gives the error name "x.Y".
            const std::string error_name(refusal.substr(7));
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            g_dbus_method_invocation_return_dbus_error(invocation, error_name.c_str(), "refused");
            return;
        }
        // server_id stays 0 until an id is taken under the lock.
        Call call{0, app_name, icon, summary, body, {}, {}};
        const gchar* desktop_entry = nullptr;
        // The borrowed string is copied into call before hints is released.
        if (g_variant_lookup(hints, "desktop-entry", "&s", &desktop_entry)) {
            call.desktop_entry = desktop_entry;
        }
        const gchar* action;
        while (g_variant_iter_loop(actions, "&s", &action)) call.actions.emplace_back(action);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        {
            std::lock_guard lock(mutex_);
            // Ids start at 1 and rise by one per recorded Notify; refused ones take none.
            call.server_id = next_id_++;
            calls_.push_back(call);
        }
        // Woken after the lock is released, so waiters can take it at once.
        called_.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.server_id));
    }
}

std::optional<TestNotificationServer::Call> TestNotificationServer::wait_for_call(
    const std::string& summary, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<Call> found;
    // Rescans the whole list on each wake; found ends as the last recorded call with that summary,
    // or stays empty on timeout.
    called_.wait_for(lock, timeout, [&] {
        for (const Call& call : calls_) {
            if (call.summary == summary) found = call;
        }
        return found.has_value();
    });
    return found;
}

std::vector<TestNotificationServer::Call> TestNotificationServer::calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

void TestNotificationServer::set_silent(bool silent) {
    std::vector<GDBusMethodInvocation*> held;
    {
        std::lock_guard lock(mutex_);
        silent_ = silent;
        // Held calls are taken only when silence ends; turning it on again keeps nothing to
        // answer.
        if (!silent) held.swap(held_);
    }
    // Answered on the caller's thread, outside the lock, using the method name and parameters
    // stored in each invocation.
    for (GDBusMethodInvocation* invocation : held) {
        answer(g_dbus_method_invocation_get_method_name(invocation),
               g_dbus_method_invocation_get_parameters(invocation), invocation);
    }
}

void TestNotificationServer::set_presence_delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    presence_delay_ = delay;
}

void TestNotificationServer::invoke_action(std::uint32_t server_id, const std::string& action) {
    // A null destination broadcasts the signal; the interface name is the same string as the bus
    // name.
    g_dbus_connection_emit_signal(connection_, nullptr, path, name, "ActionInvoked",
                                  g_variant_new("(us)", server_id, action.c_str()), nullptr);
    // Flushed so the signal has been sent before the caller goes on.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

}  // namespace zevra::testing
