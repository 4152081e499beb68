#pragma once
// Where the blocking helper keeps its status file and its socket.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zevra {

// The value of ZEVRA_FOCUS_<name>, or nothing when it is unset, empty or not
// valid UTF-8. Not trimmed.
std::optional<std::string> focus_env(std::string_view name);

// ZEVRA_FOCUS_VAR_DIR (default /usr/local/var/zevra-focus), placed under
// ZEVRA_FOCUS_ROOT when that is set. Read anew at every call.
std::filesystem::path helper_var_dir();

}  // namespace zevra
