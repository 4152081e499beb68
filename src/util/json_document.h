#pragma once
// The one way the app reads JSON, whoever wrote it (its own files, the
// helper, the service, the page): one document, nothing around it but JSON
// white space. A reader that builds
// the document as a tree takes at most 128 levels of nesting, since what
// handles a tree recurses; a reader that takes the events as they come
// builds nothing, never recurses, and reads any depth.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace zevra {

// The deepest nesting of arrays and objects a reader that builds a tree
// takes: the 128th level may hold anything but another array or object.
inline constexpr std::size_t json_nesting_limit = 128;

// How deep the arrays and objects of a text may nest.
enum class JsonDepth {
    limited,  // at most json_nesting_limit levels
    any,
};

// The text as the JSON reader can take it, or why it is no JSON text, said
// with where it lies: a leading byte-order mark and a NUL byte (which the
// reader would skip, or take for the end) and, when `depth` is limited,
// arrays and objects nested deeper than `json_nesting_limit`. Every number
// beyond the range of a double (1e400) is replaced by 1e308 of its sign,
// padded with spaces, so the reader does not give up at it and every place
// in the text keeps its line and column: a reader skips it wherever it skips
// whatever stands, and no field takes it (see json_double). Anything else is
// left to the reader.
Result<std::string> readable_json_text(std::string_view text, JsonDepth depth);

// Hands `reader` the events of one JSON document surrounded only by JSON
// white space, at any depth, with numbers beyond a double read as in
// readable_json_text. The event reader keeps one bit a level and never
// recurses, so neither does a reader that builds nothing. False when the text
// is no such document or the reader stops.
bool read_json_events(std::string_view text, nlohmann::json::json_sax_t& reader);

// The value of a number field: any JSON number within the range of a double,
// as a double; nothing for a value of another type, or for a number of
// 1e308 or more in magnitude, which is what one beyond the range reads as.
std::optional<double> json_double(const nlohmann::json& value);

// The parsed document, or nothing when the text is not exactly one JSON
// document surrounded only by space, tab, line feed and carriage return (so a
// byte-order mark or a NUL byte fails), is nested deeper than
// `json_nesting_limit` (the document is a tree), holds invalid UTF-8 in a
// string. A repeated key keeps its last value; numbers beyond the range of a
// double read as in readable_json_text.
std::optional<nlohmann::json> parse_json_document(std::string_view text);

}  // namespace zevra
