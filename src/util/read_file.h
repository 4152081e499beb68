#pragma once
// Reading a whole small file.

#include <filesystem>
#include <optional>
#include <string>

namespace zevra {

// The file's bytes; nothing when it cannot be opened or read (missing, no
// permission) or is not a regular file (a directory, a named pipe, a device).
// Links are followed. It never waits for a writer.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace zevra
