/*
 * Fills the buffer with repeated getrandom calls, since one call may return fewer bytes than asked
 * or be interrupted by a signal.
 */
#include "browser/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zevra {

std::vector<unsigned char> random_bytes(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // A return of 0 leaves errno unset, so EIO is reported in that case.
            const int error = got < 0 ? errno : EIO;
            std::fprintf(stderr, "zevra: the system random number generator: %s (os error %d)\n",
                         std::strerror(error), error);
            std::abort();
        }
        // A short read advances filled, and the next call asks only for the rest.
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace zevra
