#include "helper/knock/os_error.h"

#include <cerrno>
#include <cstring>

namespace zevra {
namespace {

// strerror_r comes in two forms: the POSIX one fills the buffer and returns a
// status, the GNU one returns the text (which may or may not be the buffer).
[[maybe_unused]] const char* description(int status, const char* buffer) {
    return status == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* description(const char* text, const char*) { return text; }

}  // namespace

std::string os_error_text(int error_number) {
    char buffer[256] = {};
    const char* text = description(strerror_r(error_number, buffer, sizeof buffer), buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace zevra
