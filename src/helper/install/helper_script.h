#pragma once
// The helper's scripts among the app's resources.

#include <filesystem>
#include <optional>
#include <string_view>

namespace zevra {

class Shell;

// Whether the path names a regular file, symbolic links followed: the one
// test of a helper script, wherever it is made.
bool is_helper_script(const std::filesystem::path& path);

// The path of `name` in the folder "helper" of the app's resources, when it is
// a script there; nothing otherwise.
std::optional<std::filesystem::path> find_helper_script(Shell& shell, std::string_view name);

}  // namespace zevra
