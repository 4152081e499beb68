/*
 * Talks to the helper over a Unix-domain stream socket. It checks that the path exists, connects
 * without blocking, sends one fixed hello, half-closes and reads one reply, all against a single
 * steady-clock deadline set once the path is found. `connect_within` waits for the connection with
 * poll. `set_timeout_until` turns the time left into socket timeouts before each send and receive,
 * and `read_reply` gathers bytes until a line feed or a limit. `read_knock_reply` turns those
 * bytes into an outcome, keeping only the typed fields it knows.
 */
#include "helper/knock/socket_knock.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "util/os_error.h"
#include "util/json_document.h"
#include "util/unique_fd.h"

namespace zevra {
namespace {

using Clock = std::chrono::steady_clock;
using namespace knock_outcome;

constexpr std::string_view hello = R"({"type":"hello","by":"menubar"})";
constexpr std::size_t reply_chunk = 1024;
// Reading stops only once 8192 bytes or more have been gathered, so a reply can overrun the limit
// by up to one 1024-byte chunk, 9215 bytes at most.
constexpr std::size_t reply_limit = 8192;

// Negative once the deadline has passed; every caller clamps it.
std::chrono::milliseconds time_left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// Sets a send or receive timeout to the time left, never below 1 ms. A
// failure only means the call waits as long as the deadline's other checks
// allow, so it is ignored.
void set_timeout_until(int fd, int option, Clock::time_point deadline) {
    const auto left = std::max(time_left(deadline), std::chrono::milliseconds(1));
    // Example: 1500 ms left becomes 1 s and 500000 µs.
    const timeval timeout{.tv_sec = static_cast<time_t>(left.count() / 1000),
                          .tv_usec = static_cast<suseconds_t>(left.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout);
}

// Connects the non-blocking socket; nothing on success.
std::optional<KnockOutcome> connect_within(int fd, const sockaddr_un& address, socklen_t length,
                                           Clock::time_point deadline) {
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return std::nullopt;
    // Nobody takes the connection: no socket, a refusal, or (on Linux) a
    // listen queue that is full, which a non-blocking connect meets as EAGAIN.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) {
        return NotListening{last_os_error_text()};
    }
    if (errno != EINPROGRESS) return Failed{"connect(): " + last_os_error_text()};

    pollfd writable{.fd = fd, .events = POLLOUT, .revents = 0};
    // A deadline already passed polls with zero and returns at once. A poll timeout (0) and a poll
    // error both count as nobody accepting.
    const auto wait_ms = std::max<std::int64_t>(time_left(deadline).count(), 0);
    if (::poll(&writable, 1, static_cast<int>(wait_ms)) <= 0) {
        return NotListening{"the door did not accept in time"};
    }
    // A connect that completes later reports its result through SO_ERROR, so a nonzero value here
    // is a refusal that arrived during the wait.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) < 0) {
        return Failed{"getsockopt(SO_ERROR): " + last_os_error_text()};
    }
    if (pending != 0) return NotListening{os_error_text(pending)};
    return std::nullopt;
}

// Reads until a line feed, the end of the stream, the deadline or 8192 bytes.
std::string read_reply(int fd, Clock::time_point deadline) {
    std::string reply;
    char chunk[reply_chunk];
    for (;;) {
        set_timeout_until(fd, SO_RCVTIMEO, deadline);
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // An interrupted receive is retried. A timeout, another error or the end of the stream
        // ends the read with whatever has arrived.
        if (got < 0 && errno == EINTR && reply.size() < reply_limit) continue;
        if (got <= 0) break;
        const auto size = static_cast<std::size_t>(got);
        reply.append(chunk, size);
        // The line feed is searched for only in the newest chunk; earlier chunks were already
        // checked as they came in.
        if (std::memchr(chunk, '\n', size) || Clock::now() >= deadline ||
            reply.size() >= reply_limit) {
            break;
        }
    }
    return reply;
}

}  // namespace

Result<void> send_hello(int fd) {
    std::string_view rest = hello;
    while (!rest.empty()) {
        // MSG_NOSIGNAL: a helper that has gone gives EPIPE, never a signal.
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        // The loop also covers partial writes: each successful send drops what it wrote, and the
        // rest is sent again.
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return fail(last_os_error_text());
        if (sent == 0) return fail("the write accepted nothing");
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

KnockOutcome read_knock_reply(std::string_view bytes) {
    const auto reply = parse_json_document(bytes);
    // Bytes that do not parse, or parse to anything but an object, give BadReply. Unknown keys are
    // ignored, and known keys of the wrong type keep their defaults.
    if (!reply || !reply->is_object()) return BadReply{};
    KnockReply answer;
    if (const auto ok = reply->find("ok"); ok != reply->end() && ok->is_boolean()) {
        answer.ok = ok->get<bool>();
    }
    for (auto [key, field] : {std::pair{"why", &answer.why}, std::pair{"version", &answer.version}}) {
        if (const auto value = reply->find(key); value != reply->end() && value->is_string()) {
            *field = value->get<std::string>();
        }
    }
    return Answered{std::move(answer)};
}

KnockOutcome knock_socket(const std::filesystem::path& path, std::chrono::milliseconds deadline_in) {
    struct stat found {};
    // The stat only checks presence: a stat failing for any reason gives NoSocket, before the
    // deadline is started.
    if (::stat(path.c_str(), &found) != 0) return NoSocket{};
    const auto deadline = Clock::now() + deadline_in;

    const std::string& bytes = path.native();
    if (bytes.find('\0') != std::string::npos) return Failed{"the socket path has a NUL in it"};
    // sun_path must hold the path and its NUL. With the 104-byte limit, a 103-byte path fits and a
    // 104-byte one does not.
    if (bytes.size() + 1 > socket_path_limit) {
        return Failed{"the socket path is longer than " + std::to_string(socket_path_limit) +
                      " bytes"};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.c_str(), bytes.size() + 1);
    // The address length counts only the filled part of sun_path, its terminating NUL included.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + bytes.size() + 1);

    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) return Failed{"socket(): " + last_os_error_text()};
    const int fd = socket.get();
    const int flags = ::fcntl(fd, F_GETFL);
    // The socket is non-blocking only for the connect, so `connect_within` can bound it with poll.
    // Blocking mode is restored afterwards, and the send and receive are bounded by timeouts
    // instead.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return Failed{"fcntl(): " + last_os_error_text()};
    }
    if (auto refused = connect_within(fd, address, length, deadline)) return std::move(*refused);
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return Failed{"fcntl(): " + last_os_error_text()};

    set_timeout_until(fd, SO_SNDTIMEO, deadline);
    if (!send_hello(fd)) return Failed{"the knock could not be sent"};
    ::shutdown(fd, SHUT_WR);  // the helper sees the end of the request; a failure changes nothing

    const std::string reply = read_reply(fd, deadline);
    // An empty reply stands for a timeout, a closed stream and a receive error alike.
    if (reply.empty()) return Failed{"the door did not answer in time"};
    return read_knock_reply(reply);
}

}  // namespace zevra
