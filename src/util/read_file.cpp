#include "util/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/os_error.h"
#include "util/unique_fd.h"

namespace zevra {
namespace {

FileNotRead os_failure() { return {.missing = errno == ENOENT, .text = last_os_error_text()}; }

}  // namespace

Expected<std::string, FileNotRead> read_whole_file(const std::filesystem::path& path) {
    // Opening without blocking keeps a named pipe (or a device) from holding
    // the caller until a writer comes; what was opened must be a regular file.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) return os_failure();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return os_failure();
    if (S_ISDIR(status.st_mode)) return FileNotRead{.text = os_error_text(EISDIR)};
    if (!S_ISREG(status.st_mode)) return FileNotRead{.text = "not a regular file"};
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return bytes;
        } else if (errno != EINTR) {
            return os_failure();
        }
    }
}

}  // namespace zevra
