#include "browser/callback_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "browser/callback_answers.h"
#include "browser/callback_request.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

constexpr auto accept_pause = 100ms;
constexpr time_t read_timeout_seconds = 3;
constexpr std::size_t read_buffer_size = 8192;
constexpr const char* not_from_this_app =
    "This sign-in did not come from Zevra for Mac. Start again from the app.";

bool set_non_blocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

// A waiting connection, or nothing when none is waiting or the accept failed.
std::optional<UniqueFd> accept_connection(const UniqueFd& listener) {
    while (true) {
        const int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EINTR) return std::nullopt;
    }
}

// Reads until the blank line that ends the head, the peer's end of sending,
// a failed or timed-out read, or a full buffer's worth of bytes.
std::string read_head(const UniqueFd& connection) {
    std::string data;
    char buffer[read_buffer_size];
    while (data.size() < read_buffer_size && data.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

void prepare_connection(const UniqueFd& connection) {
    set_non_blocking(connection.get(), false);
    const timeval timeout{.tv_sec = read_timeout_seconds, .tv_usec = 0};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

}  // namespace

CallbackOutcome callback_server(UniqueFd listener, std::string expected_state, CancelFlag cancel,
                                std::chrono::steady_clock::duration wait_limit) {
    using Kind = CallbackJudgement::Kind;
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    if (!set_non_blocking(listener.get(), true)) return {CallbackOutcome::Cancelled{}};

    while (!cancel->load()) {
        if (std::chrono::steady_clock::now() >= deadline) return {CallbackOutcome::TimedOut{}};

        std::optional<UniqueFd> connection = accept_connection(listener);
        if (!connection) {
            std::this_thread::sleep_for(accept_pause);
            continue;
        }
        prepare_connection(*connection);
        CallbackJudgement judged = judge_callback_request(read_head(*connection), expected_state);
        switch (judged.kind) {
            case Kind::not_found:
                send_all(*connection, not_found_answer);
                break;
            case Kind::bad_request:
                send_page(std::move(*connection), "400 Bad Request", "Not connected",
                          not_from_this_app);
                break;
            case Kind::refused:
                return {CallbackOutcome::Refused{std::move(*connection)}};
            case Kind::code:
                return {CallbackOutcome::Code{std::move(judged.code), std::move(*connection)}};
        }
    }
    return {CallbackOutcome::Cancelled{}};
}

}  // namespace zevra
