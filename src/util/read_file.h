#pragma once
// Reading a whole small file.

#include <filesystem>
#include <optional>
#include <string>

namespace zevra {

// The bytes of a regular file (links followed); nothing when it cannot be
// opened or read (missing, no permission) or is anything else: a directory, a
// named pipe, a socket or a device. Never waits for a writer.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace zevra
