#pragma once
// A stand-in for the blocking helper's socket: a real Unix-domain stream
// socket served by a thread, answering each knock the way a test asks.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zevra::testing {

class FakeHelperSocket {
public:
    enum class Mode {
        answer,         // reads the hello to its end, writes `reply`, closes
        silent,         // accepts, reads nothing, says nothing, keeps the line open
        close_at_once,  // accepts and closes before reading anything
        refuse,         // the socket file stays, nobody listens on it
        full_queue,     // listens, never accepts, and its queue is already full
    };

    FakeHelperSocket(const std::filesystem::path& path, Mode mode, std::string reply = {})
        : mode_(mode), reply_(std::move(reply)) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.native().copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (mode == Mode::refuse) {
            ::close(std::exchange(listener_, -1));
            return;
        }
        if (mode == Mode::full_queue) {
            fill_queue();
            return;
        }
        ::listen(listener_, 8);
        ::pipe2(stop_pipe_, O_CLOEXEC);
        server_ = std::thread([this] { serve(); });
    }

    ~FakeHelperSocket() {
        if (server_.joinable()) {
            ::write(stop_pipe_[1], "x", 1);
            server_.join();
            ::close(stop_pipe_[0]);
            ::close(stop_pipe_[1]);
        }
        for (int held : held_open_) ::close(held);
        if (listener_ >= 0) ::close(listener_);
    }
    FakeHelperSocket(const FakeHelperSocket&) = delete;
    FakeHelperSocket& operator=(const FakeHelperSocket&) = delete;

    // The requests read so far (answer mode), one per knock.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // The smallest queue, filled by connections that are never accepted,
    // until the next one is turned away.
    void fill_queue() {
        ::listen(listener_, 0);
        sockaddr_un address{};
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        for (;;) {
            const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(waiting, reinterpret_cast<sockaddr*>(&address), length) != 0) {
                ::close(waiting);
                return;
            }
            held_open_.push_back(waiting);
        }
    }

    void serve() {
        for (;;) {
            pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) continue;
            if (watched[1].revents) return;
            const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            switch (mode_) {
                case Mode::answer: answer(peer); break;
                case Mode::silent: held_open_.push_back(peer); break;
                default: ::close(peer); break;
            }
        }
    }

    void answer(int peer) {
        std::string request;
        char chunk[256];
        for (ssize_t got; (got = ::read(peer, chunk, sizeof chunk)) > 0;) request.append(chunk, got);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        for (std::size_t sent = 0; sent < reply_.size();) {
            const ssize_t wrote = ::send(peer, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(peer);
    }

    Mode mode_;
    std::string reply_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::thread server_;
    // Silent mode: the accepted lines, touched only by the server thread until
    // join. Full-queue mode: the connections waiting in the queue.
    std::vector<int> held_open_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace zevra::testing
