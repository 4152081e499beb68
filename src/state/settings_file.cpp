#include <array>
#include <optional>
#include <string_view>

#include "state/settings.h"
#include "state/write_atomic.h"
#include "util/json_document.h"
#include "util/json_text.h"
#include "util/read_file.h"

namespace zevra {
namespace {

using Field = std::optional<std::string> Settings::*;

struct NamedField {
    std::string_view key;
    Field field;
};

// The five fields in file order.
constexpr std::array<NamedField, 5> fields{{
    {"email", &Settings::email},
    {"name", &Settings::name},
    {"helper_email", &Settings::helper_email},
    {"api_url", &Settings::api_url},
    {"web_url", &Settings::web_url},
}};

// A string is the field's value and null leaves it absent; any other type is
// a failure.
bool read_field(const nlohmann::json& value, std::optional<std::string>& field) {
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
}

std::optional<Settings> settings_from(const nlohmann::json& document) {
    Settings settings;
    if (document.is_object()) {
        for (const auto& [key, field] : fields) {
            const auto member = document.find(key);
            if (member != document.end() && !read_field(*member, settings.*field)) return std::nullopt;
        }
        return settings;
    }
    if (document.is_array()) {
        if (document.size() > fields.size()) return std::nullopt;
        for (std::size_t i = 0; i < document.size(); ++i) {
            if (!read_field(document[i], settings.*fields[i].field)) return std::nullopt;
        }
        return settings;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Settings> parse_settings(std::string_view text) {
    const auto document = parse_json_document(
        text, {fields[0].key, fields[1].key, fields[2].key, fields[3].key, fields[4].key});
    if (!document) return std::nullopt;
    return settings_from(*document);
}

Settings read_settings(const std::filesystem::path& data_dir) {
    const auto bytes = read_whole_file(data_dir / "settings.json");
    if (!bytes) return {};
    return parse_settings(*bytes).value_or(Settings{});
}

std::string settings_text(const Settings& settings) {
    std::string text = "{";
    const char* separator = "\n  ";
    bool any = false;
    for (const auto& [key, field] : fields) {
        const auto& value = settings.*field;
        if (!value) continue;
        text += separator;
        append_json_string(text, key);
        text += ": ";
        append_json_string(text, *value);
        separator = ",\n  ";
        any = true;
    }
    if (any) text += '\n';
    text += '}';
    return text;
}

void save_settings(const std::filesystem::path& data_dir, const Settings& settings) {
    write_atomic(data_dir / "settings.json", settings_text(settings));
}

}  // namespace zevra
