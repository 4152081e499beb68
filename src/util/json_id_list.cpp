/*
 * Reads a JSON array of strings into a sorted set of distinct ids. A non-array document or any
 * non-string element gives nothing.
 */
#include "util/json_id_list.h"

#include "util/json_document.h"

namespace zevra {

std::optional<std::set<std::string>> parse_id_list(std::string_view json) {
    const auto parsed = parse_json_document(json);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::set<std::string> ids;
    for (const auto& element : *parsed) {
        if (!element.is_string()) return std::nullopt;
        // Repeated ids collapse into one. An empty array gives an empty set, not nothing.
        ids.insert(element.get<std::string>());
    }
    return ids;
}

}  // namespace zevra
