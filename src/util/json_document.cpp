#include "util/json_document.h"

#include <algorithm>
#include <set>
#include <string>

namespace zevra {

bool json_reader_misreads(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos;
}

std::optional<nlohmann::json> parse_json_document(std::string_view text,
                                                  std::initializer_list<std::string_view> unique_keys) {
    if (json_reader_misreads(text)) return std::nullopt;

    std::set<std::string, std::less<>> seen;
    bool repeated = false;
    const nlohmann::json::parser_callback_t watch_keys =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            // Depth 1 is the members of a top-level object.
            if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
                const auto& key = parsed.get_ref<const std::string&>();
                const bool watched = std::ranges::find(unique_keys, key) != unique_keys.end();
                if (watched && !seen.insert(key).second) repeated = true;
            }
            return true;
        };

    auto document = nlohmann::json::parse(text, watch_keys, /*allow_exceptions=*/false,
                                          /*ignore_comments=*/false);
    if (document.is_discarded() || repeated) return std::nullopt;
    return document;
}

}  // namespace zevra
