/*
 * Opens the sign-in's TCP listener on the loopback address and writes whole answers to accepted
 * connections. open_loopback_listener binds to port 0 and then reads the chosen port back with
 * getsockname, because that port has to go into the connect URL.
 */
#include "browser/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zevra {

std::optional<LoopbackListener> open_loopback_listener() {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return std::nullopt;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port.
    address.sin_port = 0;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 128) != 0) {
        return std::nullopt;
    }
    // getsockname needs the size in and out, so it starts as the size of the address that it then
    // overwrites.
    socklen_t size = sizeof address;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return std::nullopt;
    }
    return LoopbackListener{std::move(socket), ntohs(address.sin_port)};
}

bool send_all(const UniqueFd& connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a browser that has gone gives EPIPE, never a signal.
        const ssize_t sent = ::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A send interrupted by a signal is retried. Any other failure ends the write.
        if (sent < 0 && errno == EINTR) continue;
        // A send of zero bytes also counts as failure, so the loop cannot spin without progress.
        if (sent <= 0) return false;
        // A partial send moves the view forward, and the rest goes in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace zevra
