#pragma once
// Replacing a file's content at once: a sibling temporary file renamed over it.

#include <filesystem>
#include <string_view>

namespace zevra {

// Creates missing parent directories, writes the sibling whose extension is
// "tmp", and renames it over `target`. Failures are swallowed: the target then
// keeps its old content.
void write_atomic(const std::filesystem::path& target, std::string_view bytes);

}  // namespace zevra
