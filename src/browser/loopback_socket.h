#pragma once
// The sockets of the browser sign-in's loopback listener.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace zevra {

// Owns one socket and closes it when it goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Socket() { close(); }

    int fd() const { return fd_; }
    void close();

private:
    int fd_ = -1;
};

struct LoopbackListener {
    Socket socket;
    std::uint16_t port;
};

// A TCP listener on 127.0.0.1 at a port the system chooses, with address
// reuse and a backlog of 128. Nothing when it cannot be opened or its port
// cannot be read back.
std::optional<LoopbackListener> open_loopback_listener();

// Writes all of `bytes`; false when the peer has gone or a write failed.
bool send_all(const Socket& connection, std::string_view bytes);

}  // namespace zevra
