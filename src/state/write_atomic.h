#pragma once
// The one way the app writes its local files: a sibling temporary file renamed
// over the target.

#include <filesystem>
#include <string>
#include <string_view>

namespace zevra {

// The temporary file's name for a target file name: the extension (the text
// after the last dot, unless that dot starts the name) replaced by "tmp", or
// ".tmp" appended when there is none. settings.json -> settings.tmp,
// a.b.c -> a.b.tmp, .hidden -> .hidden.tmp, noext -> noext.tmp.
std::string temporary_name(std::string_view file_name);

// Creates the missing parent directories, writes `bytes` to the temporary
// sibling and renames it over `target`. Nothing is flushed to stable storage.
// Every failure is swallowed: the target keeps its old content and a temporary
// file left by a failed write or rename stays behind.
void write_atomic(const std::filesystem::path& target, std::string_view bytes);

}  // namespace zevra
