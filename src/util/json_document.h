#pragma once
// Reading the app's own JSON files: one document, nothing around it but JSON
// white space, and chosen top-level keys at most once.

#include <initializer_list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zevra {

// Whether the JSON reader would take `text` for something it is not: it skips
// a leading byte-order mark and stops at a NUL byte as if the text ended
// there, while a JSON text holds neither.
bool json_reader_misreads(std::string_view text);

// The parsed document, or nothing when the text is not exactly one JSON
// document surrounded only by space, tab, line feed and carriage return (so a
// byte-order mark or a NUL byte fails), holds invalid UTF-8 in a string, or is
// an object in which one of `unique_keys` occurs more than once. Other
// repeated keys keep their last value.
std::optional<nlohmann::json> parse_json_document(std::string_view text,
                                                  std::initializer_list<std::string_view> unique_keys);

}  // namespace zevra
