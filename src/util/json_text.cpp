/*
 * Appends JSON text for strings and doubles. Strings are quoted and escaped. Doubles are written
 * with the shortest digits that read back as the same value, laid out as a plain decimal for
 * exponents from -6 to 20 and in exponent form beyond that. A whole number in plain form gains
 * ".0".
 */
#include "util/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zevra {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void append_json_double(std::string& out, double value) {
    // NaN and the infinities have no JSON number form, so they are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest digits that read back as the same double: -d.ddde±xx.
    char buffer[32];
    // Without a precision, scientific to_chars gives the shortest round-trip form: 1234.5 gives
    // "1.2345e+03" and 0 gives "0e+00".
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, written.ptr - buffer);
    if (scientific.starts_with('-')) {
        out += '-';
        scientific.remove_prefix(1);
    }
    const auto e_at = scientific.find('e');
    std::string digits(scientific.substr(0, 1));
    // Drops the point from the mantissa, so "1.2345" gives "12345". In "5e+00", e sits at index 1,
    // so only "5" remains.
    if (e_at > 2) digits += scientific.substr(2, e_at - 2);
    const auto exponent_text = scientific.substr(e_at + 2);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (scientific[e_at + 1] == '-') exponent = -exponent;
    // last is the index of the final significant digit; the point goes after digit index exponent.
    const int last = static_cast<int>(digits.size()) - 1;

    // Plain decimals where JavaScript writes them too, the exponent form beyond.
    if (exponent < -6 || exponent > 20) {
        out += digits.front();
        if (last > 0) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // At 0.00123 the exponent is -3, giving "0." then two zeros then "123", which is
        // "0.00123".
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent < last) {
        // At 1234.5 the exponent is 3 and last is 4, so the point goes after four digits:
        // "1234.5".
        const auto point = static_cast<std::size_t>(exponent) + 1;
        out += digits.substr(0, point);
        out += '.';
        out += digits.substr(point);
    } else {
        out += digits;
        // 100 has digits "1" and exponent 2, giving "100.0". Zero gives "0.0".
        out.append(static_cast<std::size_t>(exponent - last), '0');
        out += ".0";
    }
}

}  // namespace zevra
