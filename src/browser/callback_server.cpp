#include "browser/callback_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "browser/callback_answers.h"
#include "browser/callback_request.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

constexpr auto accept_pause = 100ms;
constexpr std::chrono::microseconds read_timeout = 3s;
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

// Each read waits at most `timeout` (a failure to set it is ignored).
void set_read_timeout(const UniqueFd& connection, std::chrono::microseconds timeout) {
    const timeval limit{.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000),
                        .tv_usec = static_cast<suseconds_t>(timeout.count() % 1'000'000)};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// Reads until the blank line that ends the head, the peer's end of sending,
// a failed or timed-out read, a full buffer's worth of bytes, or the end of
// the time the whole head may take.
std::string read_head(const UniqueFd& connection, std::chrono::steady_clock::duration head_limit) {
    const auto head_deadline = std::chrono::steady_clock::now() + head_limit;
    std::string data;
    char buffer[read_buffer_size];
    while (data.size() < read_buffer_size && data.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(
            head_deadline - std::chrono::steady_clock::now());
        if (left <= 0us) break;  // a zero timeout would wait for ever
        set_read_timeout(connection, std::min(read_timeout, left));
        const ssize_t got = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

}  // namespace

CallbackOutcome callback_server(UniqueFd listener, std::string expected_state, CancelFlag cancel,
                                const CallbackLimits& limits) {
    using Kind = CallbackJudgement::Kind;
    const auto deadline = std::chrono::steady_clock::now() + limits.wait;
    if (!set_non_blocking(listener.get(), true)) return {CallbackOutcome::Cancelled{}};

    while (!cancel->load()) {
        if (std::chrono::steady_clock::now() >= deadline) return {CallbackOutcome::TimedOut{}};

        std::optional<UniqueFd> connection = accept_connection(listener);
        if (!connection) {
            std::this_thread::sleep_for(accept_pause);
            continue;
        }
        set_non_blocking(connection->get(), false);  // failure ignored
        CallbackJudgement judged =
            judge_callback_request(read_head(*connection, limits.head), expected_state);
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
