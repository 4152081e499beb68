#pragma once
// The notification server on the session bus (org.freedesktop.Notifications)
// and the requests the module keeps until their second comes, since the
// server itself cannot schedule.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gio/gio.h>

#include "notification_request.h"

namespace zevra::native {

// A kept request whose second passed while no centre ran is still posted
// when the next one starts, up to this late; an older one is dropped.
inline constexpr std::chrono::hours longest_lateness{3};

// After a post at its second fails because the server is gone or silent, the
// request is tried again after each of these waits in turn (about a minute in
// all, a restarting server is back within seconds), then given up.
inline constexpr std::chrono::milliseconds post_retry_waits[] = {
    std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8),
    std::chrono::seconds(15), std::chrono::seconds(30)};

// Unix time in milliseconds.
std::int64_t wall_clock_ms();

struct CenterOptions {
    // The file that keeps the scheduled requests across runs; none keeps them
    // in memory only.
    std::optional<std::filesystem::path> store{};
    std::function<std::int64_t()> clock_ms = wall_clock_ms;
    std::vector<std::chrono::milliseconds> retry_waits{std::begin(post_retry_waits),
                                                       std::end(post_retry_waits)};
    // The icon every notification shows: an icon theme name or an absolute
    // file path; empty for none.
    std::string app_icon{};
    // Told, on the centre's thread and under its lock (so it must not call
    // the centre), of each request whose post found no server and is to be
    // tried again; tests follow the retries with it.
    std::function<void(const std::string& id)> on_retry{};
};

// Its own thread runs a GMainContext that receives the server's signals and
// posts scheduled requests when their wall-clock second has come. The
// module's one centre (shared) lives as long as the process.
class NotificationCenter {
public:
    // The module's centre, made on first use with `options` (later calls'
    // options are ignored).
    static NotificationCenter& shared(CenterOptions options = {});

    // Connects to the session bus and takes up the kept requests of the
    // store: those due are posted at once, the others are scheduled.
    explicit NotificationCenter(CenterOptions options);
    // Stops the thread; requests still kept stay in the store.
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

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

    // The ids of the kept requests, oldest first; a request whose post is
    // being retried is still kept.
    std::vector<std::string> pending_ids();

    // Drops kept requests with these ids; posted ones stay.
    void cancel(const std::set<std::string>& ids);

private:
    struct Scheduled {
        NotificationRequest request;
        std::int64_t second;
        std::uint64_t serial;       // tells a replaced request from the one posted
        std::int64_t next_try_ms;   // the second, then each retry's time
        std::size_t failures = 0;
    };

    void run_loop();
    void connect_to_bus();
    void load_store();
    void save_locked();  // with mutex_ held, so writes land in order
    void keep_locked(NotificationRequest request, std::int64_t second);
    void on_signal(const gchar* sender, const gchar* name, GVariant* parameters);
    void arm_timer();  // on the module's thread only
    void post_due();   // on the module's thread only
    void settle(const Scheduled& attempted, std::int32_t code);  // on the module's thread only

    static void signal_received(GDBusConnection*, const gchar* sender, const gchar*,
                                const gchar*, const gchar* name, GVariant* parameters,
                                gpointer self);
    static gboolean timer_fired(gpointer self);
    static gboolean rearm_requested(gpointer self);
    static gboolean quit_requested(gpointer loop);

    const CenterOptions options_;
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;  // set once before the loop runs
    std::vector<guint> subscriptions_;       // set once before the loop runs
    GSource* timer_ = nullptr;               // the module's thread only
    std::thread thread_;

    std::mutex mutex_;
    std::vector<Scheduled> scheduled_;  // guarded
    std::uint64_t next_serial_ = 0;     // guarded
    // guarded: (server's unique bus name, its notification number) → link
    std::map<std::pair<std::string, std::uint32_t>, std::string> links_;
};

}  // namespace zevra::native
