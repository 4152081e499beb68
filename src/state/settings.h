#pragma once
// What the app remembers between runs outside the Keychain: settings.json.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zevra {

struct Settings {
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::optional<std::string> helper_email;
    std::optional<std::string> api_url;
    std::optional<std::string> web_url;
    bool operator==(const Settings&) const = default;
};

// The settings a text of settings.json holds; nothing when it cannot be read.
std::optional<Settings> parse_settings(std::string_view text);

// Reads settings.json in the data directory; any failure gives all five absent.
Settings read_settings(const std::filesystem::path& data_dir);

// The exact two-space form the app writes.
std::string settings_text(const Settings& settings);

// Writes settings.json through write_atomic. Callers hold the AppState lock.
void save_settings(const std::filesystem::path& data_dir, const Settings& settings);

}  // namespace zevra
