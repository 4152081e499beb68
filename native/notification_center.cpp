#include "notification_center.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <iterator>
#include <thread>

#include "link_opener.h"

namespace zevra::native {
namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
constexpr const char* server_interface = "org.freedesktop.Notifications";
constexpr int answer_timeout_ms = 5000;
// The timer wakes at least this often, so a changed wall clock is noticed.
constexpr std::int64_t longest_timer_ms = 60'000;

std::int64_t wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool means_no_server(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
}

GVariant* notify_arguments(const NotificationRequest& request) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (!request.url.empty()) {
        // A click on the notification itself opens its link.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Open");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string("message-new-instant"));
    return g_variant_new("(susssasa{sv}i)", "Zevra", 0u, "", request.title.c_str(),
                         request.body.c_str(), &actions, &hints, -1);
}

}  // namespace

NotificationCenter& NotificationCenter::shared() {
    // Never destroyed: its thread serves the process until it ends.
    static NotificationCenter* const center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : context_(g_main_context_new()) {
    std::promise<void> connected;
    std::thread([this, &connected] {
        g_main_context_push_thread_default(context_);
        connect_to_bus();
        connected.set_value();
        run_loop();
    }).detach();
    connected.get_future().wait();
}

void NotificationCenter::run_loop() {
    GMainLoop* loop = g_main_loop_new(context_, FALSE);
    g_main_loop_run(loop);
}

// A private connection, so the app neither shares GIO's singleton nor ends
// when the bus goes away. Signal handlers run on this thread's context.
void NotificationCenter::connect_to_bus() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return;
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!connection_) return;
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
        g_dbus_connection_signal_subscribe(connection_, server_name, server_interface, signal,
                                           server_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                           signal_received, this, nullptr);
    }
}

NotificationCenter::Presence NotificationCenter::presence() {
    if (!connection_) return Presence::absent;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, server_name, server_path, server_interface, "GetServerInformation",
        nullptr, G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, answer_timeout_ms, nullptr,
        &error);
    if (reply) {
        g_variant_unref(reply);
        return Presence::present;
    }
    const bool timed_out = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    g_error_free(error);
    return timed_out ? Presence::silent : Presence::absent;
}

std::int32_t NotificationCenter::post(const NotificationRequest& request) {
    if (!connection_) return -1;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, server_name, server_path, server_interface, "Notify",
        notify_arguments(request), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        answer_timeout_ms, nullptr, &error);
    if (reply) {
        std::uint32_t server_id = 0;
        g_variant_get(reply, "(u)", &server_id);
        g_variant_unref(reply);
        if (!request.url.empty()) {
            std::lock_guard lock(mutex_);
            links_[server_id] = request.url;
        }
        return 0;
    }
    std::int32_t code = 0;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        code = -2;
    } else if (means_no_server(error)) {
        code = -1;
    } else {
        std::fprintf(stderr, "zevra: macOS refused a notification: %s\n", error->message);
        code = error->code == 0 ? 1 : static_cast<std::int32_t>(error->code);
    }
    g_error_free(error);
    return code;
}

void NotificationCenter::schedule(NotificationRequest request, std::int64_t second) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(scheduled_,
                      [&](const Scheduled& kept) { return kept.request.id == request.id; });
        scheduled_.push_back({std::move(request), second});
    }
    g_main_context_invoke(context_, rearm_requested, this);
}

std::vector<std::string> NotificationCenter::pending_ids() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const Scheduled& kept : scheduled_) ids.push_back(kept.request.id);
    return ids;
}

void NotificationCenter::cancel(const std::set<std::string>& ids) {
    std::lock_guard lock(mutex_);
    std::erase_if(scheduled_, [&](const Scheduled& kept) { return ids.contains(kept.request.id); });
}

void NotificationCenter::arm_timer() {
    if (timer_) {
        g_source_destroy(timer_);
        g_source_unref(timer_);
        timer_ = nullptr;
    }
    std::int64_t next_ms = 0;
    {
        std::lock_guard lock(mutex_);
        if (scheduled_.empty()) return;
        const auto earliest = std::min_element(
            scheduled_.begin(), scheduled_.end(),
            [](const Scheduled& a, const Scheduled& b) { return a.second < b.second; });
        next_ms = earliest->second * 1000;
    }
    const std::int64_t delay_ms = std::clamp<std::int64_t>(next_ms - wall_clock_ms(), 0,
                                                           longest_timer_ms);
    timer_ = g_timeout_source_new(static_cast<guint>(delay_ms));
    g_source_set_callback(timer_, timer_fired, this, nullptr);
    g_source_attach(timer_, context_);
}

void NotificationCenter::post_due() {
    std::vector<Scheduled> due;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now_ms = wall_clock_ms();
        const auto is_due = [&](const Scheduled& kept) { return kept.second * 1000 <= now_ms; };
        std::copy_if(scheduled_.begin(), scheduled_.end(), std::back_inserter(due), is_due);
        std::erase_if(scheduled_, is_due);
    }
    for (const Scheduled& kept : due) post(kept.request);
}

void NotificationCenter::on_signal(const gchar* name, GVariant* parameters) {
    std::uint32_t server_id = 0;
    if (g_strcmp0(name, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &server_id, &action);
        if (g_strcmp0(action, "default") != 0) return;
        std::string url;
        {
            std::lock_guard lock(mutex_);
            const auto link = links_.find(server_id);
            if (link == links_.end()) return;
            url = link->second;
        }
        open_notification_link(url);
    } else if (g_strcmp0(name, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(parameters, "(uu)", &server_id, nullptr);
        std::lock_guard lock(mutex_);
        links_.erase(server_id);
    }
}

void NotificationCenter::signal_received(GDBusConnection*, const gchar*, const gchar*,
                                         const gchar*, const gchar* name, GVariant* parameters,
                                         gpointer self) {
    static_cast<NotificationCenter*>(self)->on_signal(name, parameters);
}

gboolean NotificationCenter::timer_fired(gpointer self) {
    auto* center = static_cast<NotificationCenter*>(self);
    center->post_due();
    center->arm_timer();  // destroys this source and makes the next one
    return G_SOURCE_REMOVE;
}

gboolean NotificationCenter::rearm_requested(gpointer self) {
    static_cast<NotificationCenter*>(self)->arm_timer();
    return G_SOURCE_REMOVE;
}

}  // namespace zevra::native
