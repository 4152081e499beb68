#pragma once
// The helper's scripts among the app's resources.

#include <filesystem>
#include <optional>
#include <string_view>

namespace zevra {

class Shell;

// Whether the path names a regular file itself, not a link to one.
bool is_helper_script(const std::filesystem::path& path);

// The path of `name` in the folder "helper" of the app's resources, when it is
// there and fit to run as root (`root_file_distrust`, checked at each call, just
// before the script is offered or run); nothing otherwise. A script that is
// there but not fit is logged with the reason, in one line.
std::optional<std::filesystem::path> find_helper_script(Shell& shell, std::string_view name);

// The install script (`find_helper_script` for "install.sh") when the line
// that runs it can also name the hand-off file in `data_dir`: that path must
// be valid UTF-8 as well, since the line is text. Nothing otherwise; a
// hand-off path that cannot be named is logged, in one line.
std::optional<std::filesystem::path> find_installer(Shell& shell,
                                                    const std::filesystem::path& data_dir);

}  // namespace zevra
