#pragma once
// Bytes from the system's secure random source.

#include <cstddef>
#include <vector>

namespace zevra {

// `count` bytes from getrandom(2). The source never fails on a working
// system; if it does, the process ends at once with a message on standard
// error, since nothing that needs a secret can go on without one.
std::vector<unsigned char> random_bytes(std::size_t count);

}  // namespace zevra
