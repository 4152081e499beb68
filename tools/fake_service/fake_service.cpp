/*
 * Serves HTTP/1.1 on loopback for tests: the constructor binds and starts an acceptor thread,
 * which starts one worker per connection running serve. A worker parses each request, logs it,
 * then answers from the script for its path or from demo_answer. All shared state sits under
 * mutex_, and woken_ wakes waiting workers. The destructor stops the acceptor before joining
 * workers, since only the acceptor adds them.
 */
#include "fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "demo_answers.h"

namespace zevra::fake {
namespace {

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Loops because send may take only part of the buffer; MSG_NOSIGNAL makes a closed peer an error
// return instead of a SIGPIPE, and a count of zero or less means failure.
bool send_all(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one request: the head up to the blank line, then Content-Length bytes.
std::optional<ReceivedRequest> read_request(int connection) {
    std::string data;
    char buffer[4096];
    std::size_t head_end;
    // A peer that closes before the blank line yields no request, which ends serve's loop.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ReceivedRequest request;
    std::size_t line_end = data.find("\r\n");
    const std::string request_line = data.substr(0, line_end);
    const auto first_space = request_line.find(' ');
    const auto second_space = request_line.find(' ', first_space + 1);
    if (first_space == std::string::npos || second_space == std::string::npos) return std::nullopt;
    request.method = request_line.substr(0, first_space);
    request.path = request_line.substr(first_space + 1, second_space - first_space - 1);

    // The last header's line break is the one at head_end, so next lands there and the loop stops;
    // lines without a colon are skipped, and a repeated name keeps its last value.
    while (line_end < head_end) {
        const std::size_t next = data.find("\r\n", line_end + 2);
        const std::string line = data.substr(line_end + 2, next - line_end - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
        line_end = next;
    }

    std::size_t length = 0;
    // With no such header the body is empty; any trailing text, as in "12a", rejects the whole
    // request.
    if (const auto found = request.headers.find("content-length"); found != request.headers.end()) {
        const auto& text = found->second;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), length);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
            return std::nullopt;
    }
    // Body bytes that arrived with the head are kept, and any bytes past Content-Length are
    // dropped by the resize.
    request.body = data.substr(head_end + 4);
    while (request.body.size() < length) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        request.body.append(buffer, static_cast<std::size_t>(n));
    }
    request.body.resize(length);
    return request;
}

// The reason phrase is always "Status"; Connection: close is added unless the connection is kept
// open.
std::string head(int status, std::size_t content_length,
                 const std::string& content_type = "application/json", bool keep_alive = false) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" +
           "Content-Type: " + content_type + "\r\n" +
           "Content-Length: " + std::to_string(content_length) + "\r\n" +
           (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
}

}  // namespace

// With port 0 the kernel picks a port, which getsockname reads back into port_.
FakeService::FakeService(std::uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // errno is saved first because close may overwrite it.
        const int error = errno;
        ::close(listener_);
        throw std::system_error(error, std::generic_category(), "listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

// Shutting open connections makes blocked recv calls return, the notify wakes delayed, held and
// stalled workers, and shutting the listener makes accept4 return so the acceptor sees stopping_.
FakeService::~FakeService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int connection : open_connections_) ::shutdown(connection, SHUT_RDWR);
    }
    woken_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // No new workers start once the acceptor has ended.
    for (auto& worker : workers_) worker.join();
}

std::string FakeService::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeService::script(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(answer);
}

void FakeService::unscript(const std::string& path) {
    std::lock_guard lock(mutex_);
    scripts_.erase(path);
}

void FakeService::release_held() {
    {
        std::lock_guard lock(mutex_);
        held_released_ = true;
    }
    woken_.notify_all();
}

std::vector<ReceivedRequest> FakeService::requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Returns a copy, so a script changed while a worker waits does not alter that worker's answer.
std::optional<ScriptedAnswer> FakeService::scripted(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = scripts_.find(path);
    if (found == scripts_.end()) return std::nullopt;
    return found->second;
}

// The lock is taken only after accept4 returns; once stopping_ is set, a connection accepted in
// the race is closed, and otherwise failed accepts are retried.
void FakeService::accept_loop() {
    while (true) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            if (connection >= 0) ::close(connection);
            return;
        }
        if (connection < 0) continue;
        open_connections_.push_back(connection);
        workers_.emplace_back([this, connection] { serve(connection); });
    }
}

void FakeService::stall_until_shutdown() {
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [this] { return stopping_; });
}

// The request is logged before any delay or hold, so tests can see it while its answer is still
// pending.
void FakeService::serve(int connection) {
    while (auto request = read_request(connection)) {
        {
            std::lock_guard lock(mutex_);
            received_.push_back(*request);
        }
        const auto script = scripted(request->path);
        // A delay ends early at shutdown; a script that is both delayed and held then also waits
        // for release_held.
        if (script && script->delay.count() > 0) {
            std::unique_lock lock(mutex_);
            woken_.wait_for(lock, script->delay, [this] { return stopping_; });
        }
        if (script && script->held) {
            std::unique_lock lock(mutex_);
            woken_.wait(lock, [this] { return stopping_ || held_released_; });
        }
        if (!script) {
            const DemoAnswer answer = demo_answer(*request, site_);
            send_all(connection,
                     head(answer.status, answer.body.size(), answer.content_type) + answer.body);
            break;
        }
        // Unlike the other modes, this one returns to read_request on the same connection.
        if (script->mode == ScriptedAnswer::Mode::keep_alive) {
            const std::string kept = head(script->status, script->body.size(), "application/json",
                                          /*keep_alive=*/true);
            if (!send_all(connection, kept + script->body)) break;
            continue;
        }
        switch (script->mode) {
            case ScriptedAnswer::Mode::answer:
                send_all(connection, head(script->status, script->body.size()) + script->body);
                break;
            case ScriptedAnswer::Mode::cut_short:
                // Announces 64 bytes more than it sends, so the client sees the connection close
                // in the middle of the body.
                send_all(connection, head(script->status, script->body.size() + 64) + script->body);
                break;
            case ScriptedAnswer::Mode::stall:
                stall_until_shutdown();
                break;
            // keep_alive never reaches here; drop sends nothing before the connection closes.
            case ScriptedAnswer::Mode::keep_alive:
            case ScriptedAnswer::Mode::drop:
                break;
        }
        break;
    }
    // Erasing and closing under the lock that the destructor holds while shutting connections
    // keeps it from shutting down a closed descriptor.
    std::lock_guard lock(mutex_);
    std::erase(open_connections_, connection);
    ::close(connection);
}

}  // namespace zevra::fake
