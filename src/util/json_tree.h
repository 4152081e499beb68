#pragma once
// A JSON reading that keeps what the usual one forgets: every member of an
// object in the order written, a repeated key included, so that a strict
// record reader can refuse duplicates where the format forbids them.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace zevra {

struct JsonMember;

struct JsonTree {
    enum class Shape { scalar, array, object };
    Shape shape = Shape::scalar;
    nlohmann::json scalar;            // null, boolean, number or string (shape scalar)
    std::vector<JsonTree> elements;   // shape array
    std::vector<JsonMember> members;  // shape object
};

// One member of an object, as written.
struct JsonMember {
    std::string key;
    JsonTree value;
};

// Exactly one JSON document with nothing around it but space, tab, line feed
// and carriage return, read as parse_json_document reads it (at most 128
// levels, since a tree is built and destroyed by recursion; numbers beyond a
// double); else the reader's description of the fault and where in
// the text it lies.
Result<JsonTree> parse_json_tree(std::string_view text);

}  // namespace zevra
