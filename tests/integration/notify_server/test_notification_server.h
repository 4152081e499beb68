#pragma once
// A notification server for tests: owns org.freedesktop.Notifications on the
// session bus from its own connection and thread, records every Notify call
// and can send ActionInvoked as a user's click would. A Notify whose summary
// is "refuse:" and a D-Bus error name is answered with that error.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace zevra::testing {

class TestNotificationServer {
public:
    struct Call {
        std::uint32_t server_id = 0;
        std::string app_name, app_icon, summary, body;
        std::string desktop_entry;  // the hint, empty when not sent
        std::vector<std::string> actions;
    };

    // Connects and owns the name; throws std::runtime_error when it cannot.
    TestNotificationServer();
    // Gives the name up before it returns.
    ~TestNotificationServer();
    TestNotificationServer(const TestNotificationServer&) = delete;
    TestNotificationServer& operator=(const TestNotificationServer&) = delete;

    // The first call with this summary, waiting for it up to `timeout`.
    std::optional<Call> wait_for_call(const std::string& summary,
                                      std::chrono::milliseconds timeout);
    std::vector<Call> calls();

    // Emits ActionInvoked(server_id, action) to everyone listening.
    void invoke_action(std::uint32_t server_id, const std::string& action);

    // While silent, method calls are held unanswered; ending the silence
    // answers the held ones (late, as a slow server would).
    void set_silent(bool silent);

    // Each GetServerInformation asked from now on is answered `delay` after
    // it came, while the server goes on answering everything else.
    void set_presence_delay(std::chrono::milliseconds delay);

private:
    void serve(std::string& failure);
    void answer(const std::string& method, GVariant* parameters,
                GDBusMethodInvocation* invocation);
    static gboolean answer_delayed(gpointer self);
    static void method_called(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer self);

    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable called_;
    std::vector<Call> calls_;
    std::uint32_t next_id_ = 1;
    bool silent_ = false;
    std::vector<GDBusMethodInvocation*> held_;  // unanswered calls, each still owed a reply
    std::chrono::milliseconds presence_delay_{0};
    std::deque<GDBusMethodInvocation*> delayed_;  // oldest first, each still owed a reply
};

}  // namespace zevra::testing
