#pragma once
// The id lists that cross the notification module's C interface: a JSON
// array made only of strings.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zevra {

// The ids of such an array; nothing for any other text.
std::optional<std::set<std::string>> parse_id_list(std::string_view json);

}  // namespace zevra
