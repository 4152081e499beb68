#pragma once
// Reading a whole small file.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

#include "util/result.h"

namespace zevra {

// Why a file was not read.
struct FileNotRead {
    bool missing = false;  // nothing is at the path (ENOENT)
    std::string text;      // the operating system's error text, or what stands there instead
};

// The bytes of a regular file (links followed), or why there are none: the
// file cannot be opened or read (the operating system's error: missing, no
// permission), or is something else: a directory (the text of EISDIR), or a
// named pipe or a device ("not a regular file"), or holds more than
// `max_bytes` ("larger than 1 MiB"), checked before reading and while reading
// (the file may grow). Never waits for a writer.
Expected<std::string, FileNotRead> read_whole_file(
    const std::filesystem::path& path,
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace zevra
