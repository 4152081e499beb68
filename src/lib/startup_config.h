#pragma once
// The start-up rules: environment, base URLs, the data directory, --hidden.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zevra {

// The variable's value trimmed of Unicode white space; nothing when unset, not
// valid UTF-8 or empty after trimming.
std::optional<std::string> env_nonempty(const char* name);

// The value when it begins with "https://" or "http://", else the default
// address; every trailing '/' removed.
std::string base_url(const std::optional<std::string>& value);

// ZEVRA_DESKTOP_DIR exactly as set (when set, valid UTF-8 and not empty),
// else the application-data folder.
std::filesystem::path choose_data_dir(const std::filesystem::path& app_data_dir);

// Whether any argument, the program path included, is exactly "--hidden".
bool started_hidden(std::span<const std::string> args);

// The API or web base: the variable, else the stored value, through base_url.
std::string choose_base(const char* variable, const std::optional<std::string>& stored);

}  // namespace zevra
