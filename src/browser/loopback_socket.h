#pragma once
// The sockets of the browser sign-in's loopback listener.

#include <cstdint>
#include <optional>
#include <string_view>

#include "util/unique_fd.h"

namespace zevra {

struct LoopbackListener {
    UniqueFd socket;
    std::uint16_t port;
};

// A TCP listener on 127.0.0.1 at a port the system chooses, with address
// reuse and a backlog of 128. Nothing when it cannot be opened or its port
// cannot be read back.
std::optional<LoopbackListener> open_loopback_listener();

// Writes all of `bytes`; false when the peer has gone or a write failed.
bool send_all(const UniqueFd& connection, std::string_view bytes);

}  // namespace zevra
