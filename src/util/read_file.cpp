#include "util/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "util/os_error.h"
#include "util/unique_fd.h"

namespace zevra {
namespace {

FileNotRead os_failure() { return {.missing = errno == ENOENT, .text = last_os_error_text()}; }

// "1 MiB" for whole mebibytes, else "100 bytes".
std::string size_text(std::size_t bytes) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    if (bytes >= mebibyte && bytes % mebibyte == 0) {
        return std::to_string(bytes / mebibyte) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

FileNotRead too_large(std::size_t max_bytes) {
    return {.text = "larger than " + size_text(max_bytes)};
}

}  // namespace

Expected<std::string, FileNotRead> read_whole_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes) {
    // Opening without blocking keeps a named pipe (or a device) from holding
    // the caller until a writer comes; what was opened must be a regular file.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) return os_failure();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return os_failure();
    if (S_ISDIR(status.st_mode)) return FileNotRead{.text = os_error_text(EISDIR)};
    if (!S_ISREG(status.st_mode)) return FileNotRead{.text = "not a regular file"};
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) return too_large(max_bytes);
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count > 0) {
            // The size seen before reading may be gone by now: the file may
            // grow, and some files (in /proc) report none at all.
            if (static_cast<std::size_t>(count) > max_bytes - bytes.size()) {
                return too_large(max_bytes);
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return bytes;
        } else if (errno != EINTR) {
            return os_failure();
        }
    }
}

}  // namespace zevra
