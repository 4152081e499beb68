#include "util/json_id_list.h"

#include <nlohmann/json.hpp>

namespace zevra {

std::optional<std::set<std::string>> parse_id_list(std::string_view json) {
    const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array()) return std::nullopt;
    std::set<std::string> ids;
    for (const auto& element : parsed) {
        if (!element.is_string()) return std::nullopt;
        ids.insert(element.get<std::string>());
    }
    return ids;
}

}  // namespace zevra
