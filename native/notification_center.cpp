/*
 * Posts notifications to the session bus's notification server and keeps scheduled requests until
 * their millisecond comes due, on one private thread with its own GMainContext. The constructor
 * loads the store, starts the thread, and returns only after that thread has pushed the context,
 * connected and subscribed; the loop then keeps a single timer that posts what is due and aims
 * itself again. schedule, cancel and pending_ids may run on any thread: they touch scheduled_
 * under mutex_ and write the store inside the same locked section. Links of posted notifications
 * are kept per server and number, so a click opens the link; they are dropped when the
 * notification closes or the server leaves the bus.
 */
#include "notification_center.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <iterator>

#include "lib/config.h"
#include "link_opener.h"
#include "pending_store.h"
#include "util/saturating.h"

namespace zevra::native {
namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
constexpr const char* server_interface = "org.freedesktop.Notifications";
// The limit for each blocking call to the server, on whichever thread makes it.
constexpr int answer_timeout_ms = 5000;
// The timer wakes at least this often, so a changed wall clock is noticed.
constexpr std::int64_t longest_timer_ms = 60'000;

// Codes post returns beside 0 and the server's own refusal codes; settle treats both as a missing
// server and retries.
constexpr std::int32_t no_server = -1;
constexpr std::int32_t no_answer = -2;

// Nobody owning the name, or a closed connection, counts as no server; a timeout is told apart by
// the callers.
bool means_no_server(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
}

// Builds the Notify body: app name, replaces_id 0 so each call makes a new notification, icon,
// title, body, actions, hints, and expire timeout -1, which leaves the duration to the server.
GVariant* notify_arguments(const NotificationRequest& request, const std::string& app_icon) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions go as key and label pairs; with no url the list stays empty and no action is sent.
    if (!request.url.empty()) {
        // A click on the notification itself opens its link.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Open");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string("message-new-instant"));
    // The app's entry in the application list, by which the server names and
    // groups the app's notifications.
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(bundle_id));
    return g_variant_new("(susssasa{sv}i)", "Zevra", 0u, app_icon.c_str(), request.title.c_str(),
                         request.body.c_str(), &actions, &hints, -1);
}

// The server's number for the posted notification and the unique bus name of
// the server that answered, which numbers its notifications on its own.
struct Posted {
    std::string server;
    std::uint32_t number = 0;
};

// Returns nothing, with error set, when sending fails, the reply is an error, or its body is not
// one uint32. The message API is used so the reply's sender, the server's unique name, can be
// read.
std::optional<Posted> call_notify(GDBusConnection* connection,
                                  const NotificationRequest& request,
                                  const std::string& app_icon, GError** error) {
    GDBusMessage* call =
        g_dbus_message_new_method_call(server_name, server_path, server_interface, "Notify");
    // notify_arguments returns a floating variant, which the message sinks and owns from here.
    g_dbus_message_set_body(call, notify_arguments(request, app_icon));
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
        connection, call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, answer_timeout_ms, nullptr, nullptr,
        error);
    g_object_unref(call);
    if (!reply) return std::nullopt;
    std::optional<Posted> posted;
    // This returns TRUE and sets error only for an error reply.
    if (!g_dbus_message_to_gerror(reply, error)) {
        GVariant* body = g_dbus_message_get_body(reply);
        if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
            const gchar* sender = g_dbus_message_get_sender(reply);
            // A reply without sender keeps an empty name, the same empty name on_signal uses for a
            // signal without sender.
            posted = Posted{sender ? sender : "", 0};
            g_variant_get(body, "(u)", &posted->number);
        } else {
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT,
                        "the server answered Notify with type %s",
                        body ? g_variant_get_type_string(body) : "()");
        }
    }
    g_object_unref(reply);
    return posted;
}

}  // namespace

// Read from the system clock, so it jumps when the wall clock is changed.
std::int64_t wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

NotificationCenter& NotificationCenter::shared(CenterOptions options) {
    // Never destroyed: its thread serves the process until it ends.
    static NotificationCenter* const center = new NotificationCenter(std::move(options));
    return *center;
}

NotificationCenter::NotificationCenter(CenterOptions options)
    : options_(std::move(options)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {
    load_store();
    std::promise<void> connected;
    // connected lives on the constructor's stack, so the thread sets it before the constructor may
    // return; connection_ and subscriptions_ are written only before that point, which is why they
    // need no lock.
    thread_ = std::thread([this, &connected] {
        g_main_context_push_thread_default(context_);
        connect_to_bus();
        connected.set_value();
        run_loop();
        g_main_context_pop_thread_default(context_);
    });
    // Blocks until connect_to_bus has finished, so presence and post see the final connection_.
    connected.get_future().wait();
}

NotificationCenter::~NotificationCenter() {
    // The quit is queued on the centre's own context so the loop stops on its thread; join then
    // waits for run_loop to destroy the timer.
    g_main_context_invoke(context_, quit_requested, loop_);
    thread_.join();
    if (connection_) {
        for (const guint subscription : subscriptions_) {
            g_dbus_connection_signal_unsubscribe(connection_, subscription);
        }
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void NotificationCenter::run_loop() {
    arm_timer();  // posts at once what came due while no centre ran
    g_main_loop_run(loop_);
    // Destroying the timer here keeps it from firing after the loop has ended.
    if (timer_) {
        g_source_destroy(timer_);
        g_source_unref(timer_);
        timer_ = nullptr;
    }
}

// A private connection, so the app neither shares GIO's singleton nor ends
// when the bus goes away. Signal handlers run on this thread's context.
void NotificationCenter::connect_to_bus() {
    // With no session bus address connection_ stays null, so presence reports absent and every
    // post reports no server.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return;
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!connection_) return;
    // Both server signals go to the same handler, which tells them apart by name.
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            connection_, server_name, server_interface, signal, server_path, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, signal_received, this, nullptr));
    }
    // Filtered by arg0 to the server's name, so on_signal hears when that name changes owner.
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", server_name, G_DBUS_SIGNAL_FLAGS_NONE, signal_received, this,
        nullptr));
}

// Takes up the requests a centre kept before; one more than the longest
// lateness past its second is dropped.
void NotificationCenter::load_store() {
    if (!options_.store) return;
    const auto stored = read_pending_store(*options_.store);
    // Example: a clock of 20 000 000 ms gives second 20 000, less 10 800 for three hours, so
    // oldest_second is 9 200; a request kept for 9 199 is dropped, one for 9 200 is taken up.
    const std::int64_t oldest_second =
        options_.clock_ms() / 1000 - std::chrono::seconds(longest_lateness).count();
    std::lock_guard lock(mutex_);
    for (const StoredRequest& kept : stored) {
        if (kept.second >= oldest_second) keep_locked(kept.request, kept.second);
    }
    // The store is rewritten only when a request was dropped or two with one id collapsed into
    // one.
    if (scheduled_.size() != stored.size()) save_locked();
}

// Writes the whole list in vector order each time, so the file mirrors scheduled_ after every
// change.
void NotificationCenter::save_locked() {
    if (!options_.store) return;
    std::vector<StoredRequest> requests;
    requests.reserve(scheduled_.size());
    for (const Scheduled& kept : scheduled_) requests.push_back({kept.request, kept.second});
    write_pending_store(*options_.store, requests);
}

// A blocking call on the caller's thread; any error but a timeout, a reply of another type
// included, counts as absent.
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

// Runs on the caller's thread for an immediate post and on the centre's thread from post_due;
// links_ is the only shared state it touches, and only under the lock.
std::int32_t NotificationCenter::post(const NotificationRequest& request) {
    if (!connection_) return no_server;
    GError* error = nullptr;
    if (const auto posted = call_notify(connection_, request, options_.app_icon, &error)) {
        if (!request.url.empty()) {
            std::lock_guard lock(mutex_);
            // Keyed by server and number, since ActionInvoked carries only the number and its
            // sender.
            links_[{posted->server, posted->number}] = request.url;
        }
        return 0;
    }
    std::int32_t code = 0;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        code = no_answer;
    } else if (means_no_server(error)) {
        code = no_server;
    } else {
        std::fprintf(stderr, "zevra: macOS refused a notification: %s\n", error->message);
        // A refusal whose code is 0 is reported as 1 so it cannot read as taken.
        code = error->code == 0 ? 1 : static_cast<std::int32_t>(error->code);
    }
    g_error_free(error);
    return code;
}

// Drops any request with the same id, then appends with a new serial, so order follows the last
// keep; next_try_ms starts at the second in milliseconds, saturated so a huge second cannot
// overflow.
void NotificationCenter::keep_locked(NotificationRequest request, std::int64_t second) {
    std::erase_if(scheduled_,
                  [&](const Scheduled& kept) { return kept.request.id == request.id; });
    scheduled_.push_back(
        {std::move(request), second, next_serial_++, saturating_mul(second, 1000)});
}

void NotificationCenter::schedule(NotificationRequest request, std::int64_t second) {
    {
        std::lock_guard lock(mutex_);
        keep_locked(std::move(request), second);
        save_locked();
    }
    // The rearm runs on the centre's thread, the only one that may touch timer_.
    g_main_context_invoke(context_, rearm_requested, this);
}

std::vector<std::string> NotificationCenter::pending_ids() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const Scheduled& kept : scheduled_) ids.push_back(kept.request.id);
    return ids;
}

// No rearm follows: a timer aimed at a withdrawn request finds nothing due and arm_timer then aims
// at the next.
void NotificationCenter::cancel(const std::set<std::string>& ids) {
    std::lock_guard lock(mutex_);
    if (std::erase_if(scheduled_,
                      [&](const Scheduled& kept) { return ids.contains(kept.request.id); }) > 0) {
        save_locked();
    }
}

// Aims one timer at the earliest next_try_ms, clamped to 0 to 60 s: a try 90 s away wakes after 60
// s, finds nothing due and aims again; a time already past fires at once.
void NotificationCenter::arm_timer() {
    if (timer_) {
        g_source_destroy(timer_);
        g_source_unref(timer_);
        timer_ = nullptr;
    }
    std::int64_t next_ms = 0;
    {
        std::lock_guard lock(mutex_);
        // With nothing kept no timer is left; the next schedule makes one.
        if (scheduled_.empty()) return;
        next_ms = std::min_element(scheduled_.begin(), scheduled_.end(),
                                   [](const Scheduled& a, const Scheduled& b) {
                                       return a.next_try_ms < b.next_try_ms;
                                   })
                      ->next_try_ms;
    }
    const std::int64_t delay_ms = std::clamp<std::int64_t>(
        saturating_sub(next_ms, options_.clock_ms()), 0, longest_timer_ms);
    timer_ = g_timeout_source_new(static_cast<guint>(delay_ms));
    g_source_set_callback(timer_, timer_fired, this, nullptr);
    g_source_attach(timer_, context_);
}

// Posts the requests whose time has come. Each stays kept while it is posted,
// so the pending list and a cancel see it until the server has taken it.
void NotificationCenter::post_due() {
    // Due entries are copied under the lock and posted without it, so schedule, cancel and
    // pending_ids are not held up by the blocking D-Bus waits.
    std::vector<Scheduled> due;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now_ms = options_.clock_ms();
        std::copy_if(scheduled_.begin(), scheduled_.end(), std::back_inserter(due),
                     [&](const Scheduled& kept) { return kept.next_try_ms <= now_ms; });
    }
    for (const Scheduled& attempt : due) settle(attempt, post(attempt.request));
}

// A request the server took or refused is done with. One the server could not
// take (gone or silent) is tried again after the next wait, and given up once
// the waits are spent.
void NotificationCenter::settle(const Scheduled& attempted, std::int32_t code) {
    // The entry is looked up again by serial, since schedule or cancel may have run during the
    // post.
    std::lock_guard lock(mutex_);
    const auto kept = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Scheduled& s) {
        return s.serial == attempted.serial;
    });
    if (kept == scheduled_.end()) return;  // withdrawn or replaced while it was posted
    const bool server_missing = code == no_server || code == no_answer;
    if (server_missing) {
        // With the default waits, failures 0 to 4 move next_try_ms to now plus 2, 4, 8, 15 and 30
        // s; a sixth missing-server result gives the request up.
        if (kept->failures < options_.retry_waits.size()) {
            kept->next_try_ms =
                saturating_add(options_.clock_ms(), options_.retry_waits[kept->failures].count());
            ++kept->failures;
            if (options_.on_retry) options_.on_retry(kept->request.id);
            return;
        }
        std::fprintf(stderr, "zevra: gave up notification %s: no notification server took it\n",
                     kept->request.id.c_str());
    }
    // Taken, refused or given up: the request is removed and the store rewritten.
    scheduled_.erase(kept);
    save_locked();
}

// Runs on the centre's thread, from signal_received.
void NotificationCenter::on_signal(const gchar* sender, const gchar* name,
                                   GVariant* parameters) {
    std::uint32_t number = 0;
    if (g_strcmp0(name, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &number, &action);
        // Only the default action, the one notify_arguments adds, opens the link; the link stays
        // kept until the notification closes.
        if (g_strcmp0(action, "default") != 0) return;
        std::string url;
        {
            std::lock_guard lock(mutex_);
            // Only a notification this server numbered for us: another
            // server numbers its own from 1 again.
            const auto link = links_.find({sender ? sender : "", number});
            if (link == links_.end()) return;
            url = link->second;
        }
        // Called after the lock is released; it only queues the open on the main context.
        open_notification_link(url);
    } else if (g_strcmp0(name, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(parameters, "(uu)", &number, nullptr);
        std::lock_guard lock(mutex_);
        // A close for any reason frees the link; a number posted without a link matches nothing.
        links_.erase({sender ? sender : "", number});
    } else if (g_strcmp0(name, "NameOwnerChanged") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) {
        // The server that numbered these links has left the bus.
        const gchar* old_owner = nullptr;
        // old_owner is the unique name that held the server name; links keyed by it are erased,
        // since its numbers mean nothing to a new owner.
        g_variant_get(parameters, "(&s&s&s)", nullptr, &old_owner, nullptr);
        std::lock_guard lock(mutex_);
        std::erase_if(links_, [&](const auto& link) { return link.first.first == old_owner; });
    }
}

void NotificationCenter::signal_received(GDBusConnection*, const gchar* sender, const gchar*,
                                         const gchar*, const gchar* name, GVariant* parameters,
                                         gpointer self) {
    static_cast<NotificationCenter*>(self)->on_signal(sender, name, parameters);
}

gboolean NotificationCenter::timer_fired(gpointer self) {
    auto* center = static_cast<NotificationCenter*>(self);
    center->post_due();
    // The source also returns G_SOURCE_REMOVE, so it never fires twice.
    center->arm_timer();  // destroys this source and makes the next one
    return G_SOURCE_REMOVE;
}

// Queued by schedule through g_main_context_invoke, so timer_ is touched only on the centre's
// thread.
gboolean NotificationCenter::rearm_requested(gpointer self) {
    static_cast<NotificationCenter*>(self)->arm_timer();
    return G_SOURCE_REMOVE;
}

gboolean NotificationCenter::quit_requested(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace zevra::native
