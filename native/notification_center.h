#pragma once
// The notification server on the session bus (org.freedesktop.Notifications)
// and the requests the module keeps until their second comes, since the
// server itself cannot schedule.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace zevra::native {

struct NotificationRequest {
    std::string id;
    std::string title;
    std::string body;  // empty: none
    std::string url;   // empty: none
};

// One per process, started on first use and never stopped. Its own thread
// runs a GMainContext that receives the server's signals and posts scheduled
// requests when their wall-clock second has come.
class NotificationCenter {
public:
    static NotificationCenter& shared();

    // What a question to the notification server found within 5 s.
    enum class Presence {
        absent,  // no session bus, or no server on it
        silent,  // a server that gave no answer within the time limit
        present,
    };
    Presence presence();

    // Hands the request to the server now: 0 taken, -1 no server, -2 no answer
    // within 5 s, else the refusal's code (1 when that code is 0).
    std::int32_t post(const NotificationRequest& request);

    // Keeps the request and posts it at `second` (Unix seconds); a request
    // with the same id replaces the one kept before.
    void schedule(NotificationRequest request, std::int64_t second);

    // The ids of the kept requests, oldest first.
    std::vector<std::string> pending_ids();

    // Drops kept requests with these ids; posted ones stay.
    void cancel(const std::set<std::string>& ids);

private:
    NotificationCenter();
    void run_loop();
    void connect_to_bus();
    void on_signal(const gchar* name, GVariant* parameters);
    void arm_timer();  // on the module's thread only
    void post_due();   // on the module's thread only

    static void signal_received(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GVariant* parameters, gpointer self);
    static gboolean timer_fired(gpointer self);
    static gboolean rearm_requested(gpointer self);

    struct Scheduled {
        NotificationRequest request;
        std::int64_t second;
    };

    GMainContext* context_;
    GDBusConnection* connection_ = nullptr;  // set once before the loop runs
    GSource* timer_ = nullptr;               // the module's thread only

    std::mutex mutex_;
    std::vector<Scheduled> scheduled_;              // guarded
    std::map<std::uint32_t, std::string> links_;    // guarded: server id → link
};

}  // namespace zevra::native
