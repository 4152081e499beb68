#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

using nlohmann::json;

// Reads settings.json as the reader meets each value, without building the
// document, so a value under an unknown key is skipped at any depth by
// counting levels. The document is an object whose known keys (each given at
// most once) hold a string or null, or an array of at most five such values
// in field order. Null leaves its field absent; a value of any other type in
// a field fails the whole file.
class SettingsReader final : public json::json_sax_t {
public:
    const Settings& settings() const { return settings_; }

    bool null() override { return text_or_null(std::nullopt); }
    bool string(string_t& text) override { return text_or_null(std::move(text)); }
    bool boolean(bool) override { return other_scalar(); }
    bool number_integer(number_integer_t) override { return other_scalar(); }
    bool number_unsigned(number_unsigned_t) override { return other_scalar(); }
    bool number_float(number_float_t, const string_t&) override { return other_scalar(); }
    bool binary(binary_t&) override { return other_scalar(); }

    bool start_object(std::size_t) override { return open(/*array=*/false); }
    bool start_array(std::size_t) override { return open(/*array=*/true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (depth_ != 1) return true;
        const auto named = std::ranges::find(fields, key, &NamedField::key);
        field_.reset();
        if (named == fields.end()) return true;
        field_ = static_cast<std::size_t>(named - fields.begin());
        return !std::exchange(given_[*field_], true);
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Place { document, field, skipped, surplus };

    // Where the value that begins now stands; for a field, field_ says which.
    Place place() {
        if (depth_ == 0) return Place::document;
        if (depth_ > 1) return Place::skipped;
        if (top_is_array_) {
            if (elements_ == fields.size()) return Place::surplus;
            field_ = elements_++;
        }
        return field_ ? Place::field : Place::skipped;
    }

    bool text_or_null(std::optional<std::string> value) {
        switch (place()) {
            case Place::field:
                settings_.*fields[*field_].field = std::move(value);
                return true;
            case Place::skipped:
                return true;
            default:
                return false;
        }
    }

    bool other_scalar() { return place() == Place::skipped; }

    bool open(bool array) {
        const Place where = place();
        ++depth_;
        if (where == Place::document) top_is_array_ = array;
        return where == Place::document || where == Place::skipped;
    }

    bool close() {
        --depth_;
        return true;
    }

    Settings settings_;
    std::size_t depth_ = 0;
    bool top_is_array_ = false;
    std::size_t elements_ = 0;                 // of a top-level array
    std::optional<std::size_t> field_;         // of the member or element beginning now
    std::array<bool, fields.size()> given_{};  // the known keys met so far
};

}  // namespace

std::optional<Settings> parse_settings(std::string_view text) {
    SettingsReader reader;
    if (!read_json_events(text, reader)) return std::nullopt;
    return reader.settings();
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
