#pragma once
// A small stand-in for the service on 127.0.0.1: the six API paths with a demo
// account and the web site's connect page of the browser hand-off, plus a
// scripting hook for tests (answer overrides per path and a log of every
// request received). One request per connection, unless a script keeps the
// connection alive.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "handoff_site.h"

namespace zevra::fake {

inline constexpr const char* demo_email = "demo@zevra.example";
inline constexpr const char* demo_password = "focus-demo";
inline constexpr const char* demo_token = "demo-token-0f3a9c";
inline constexpr const char* demo_name = "Dana Demo";

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// How the service answers one path while the script stands.
struct ScriptedAnswer {
    enum class Mode {
        answer,      // the status and body below
        keep_alive,  // the same, then read the next request on that connection
        drop,        // close the connection without a word
        stall,       // keep the connection open and say nothing until shutdown
        cut_short,   // announce a longer body, send part of it, close
    };
    Mode mode = Mode::answer;
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};  // before answering
    bool held = false;  // answers only once release_held() was called
};

class FakeService {
public:
    // Listens on 127.0.0.1:`port`; 0 picks a free port. Throws when it cannot.
    explicit FakeService(std::uint16_t port = 0);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base_url() const;

    void script(const std::string& path, ScriptedAnswer answer);
    void unscript(const std::string& path);
    // Lets every held answer go, now and from then on.
    void release_held();
    std::vector<ReceivedRequest> requests() const;

private:
    void accept_loop();
    void serve(int connection);
    std::optional<ScriptedAnswer> scripted(const std::string& path) const;
    void stall_until_shutdown();

    HandoffSite site_;
    int listener_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable woken_;  // at shutdown and at release_held()
    bool stopping_ = false;
    bool held_released_ = false;
    std::map<std::string, ScriptedAnswer> scripts_;
    std::vector<ReceivedRequest> received_;
    std::vector<int> open_connections_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace zevra::fake
