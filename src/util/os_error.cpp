#include "util/os_error.h"

#include <cerrno>
#include <cstring>

namespace zevra {

std::string os_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r gives a pointer to the description, which may or may
    // not be the buffer.
    const char* description = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(description) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

std::string os_error_text(const std::error_code& error) { return os_error_text(error.value()); }

}  // namespace zevra
