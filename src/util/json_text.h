#pragma once
// Hand-written JSON output where the app fixes the bytes exactly.

#include <string>
#include <string_view>

namespace zevra {

// Appends a JSON string: quotation mark and reverse solidus escaped, \b \f \n
// \r \t as two characters, other controls as \u00xx with lowercase hex, every
// other byte as it is (the solidus included).
void append_json_string(std::string& out, std::string_view text);

// Appends a double in the shortest form that reads back the same: plain
// decimals from 1e-6 up to below 1e21, with ".0" on whole values (300000.0),
// and beyond them the exponent form JavaScript writes (1e+21, 1.5e-7); NaN
// and infinities become null.
void append_json_double(std::string& out, double value);

}  // namespace zevra
