/*
 * Replaces a file's content by writing the bytes to a temporary sibling and renaming it over the
 * target, so the target holds either its old content or all of the new. Missing parent directories
 * are made first. When the temporary cannot be fully written and closed, no rename happens.
 */
#include "state/write_atomic.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace zevra {
namespace {

// Writes every byte, repeating writes a signal interrupted; false on any
// failure, a write that makes no progress included.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write cut short by a signal is retried. A zero-byte write counts as failure, so the
        // loop cannot spin without progress.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
    // O_TRUNC clears a temporary left from an earlier run. The 0666 mode is still reduced by the
    // process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = write_all(fd, bytes);
    // The close result is checked too, since a write error can first surface there.
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

}  // namespace

std::string temporary_name(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    // "state.json" gives "state.tmp" and "a.b.c" gives "a.b.tmp". A name whose only dot is its
    // first character, such as ".hidden", keeps the whole name: ".hidden.tmp".
    const auto stem = (dot == std::string_view::npos || dot == 0) ? file_name : file_name.substr(0, dot);
    std::string name(stem);
    name += ".tmp";
    return name;
}

void write_atomic(const std::filesystem::path& target, std::string_view bytes) {
    if (target.has_parent_path()) {
        std::error_code ignored;
        // Errors are ignored here. A directory that still cannot be made makes the open below fail
        // instead.
        std::filesystem::create_directories(target.parent_path(), ignored);
    }
    const auto temporary = target.parent_path() / temporary_name(target.filename().native());
    if (!write_file(temporary, bytes)) return;
    std::rename(temporary.c_str(), target.c_str());
}

}  // namespace zevra
