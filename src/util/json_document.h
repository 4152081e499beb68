#pragma once
// Reading the app's own JSON files: one document, nothing around it but JSON
// white space, and chosen top-level keys at most once.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zevra {

// Whether the JSON reader would take `text` for something it is not: it skips
// a leading byte-order mark and stops at a NUL byte as if the text ended
// there, while a JSON text holds neither.
bool json_reader_misreads(std::string_view text);

// The text as the JSON reader can take it: nothing when it would misread it,
// otherwise the text with every number beyond the range of a double (1e400)
// replaced by the largest double of its sign. The reader gives up at such a
// number, though a file may hold one where its reader skips whatever stands;
// the stand-in is still a number with a fraction, which no integer or text
// field takes.
std::optional<std::string> readable_json_text(std::string_view text);

// The parsed document, or nothing when the text is not exactly one JSON
// document surrounded only by space, tab, line feed and carriage return (so a
// byte-order mark or a NUL byte fails), holds invalid UTF-8 in a string, or is
// an object in which one of `unique_keys` occurs more than once. Other
// repeated keys keep their last value; numbers beyond the range of a double
// read as in readable_json_text.
std::optional<nlohmann::json> parse_json_document(std::string_view text,
                                                  std::initializer_list<std::string_view> unique_keys);

}  // namespace zevra
