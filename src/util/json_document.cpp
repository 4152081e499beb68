#include "util/json_document.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace zevra {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_number_character(char c) {
    return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether `token` is written as a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view token) {
    std::size_t at = 0;
    const auto skip = [&](auto accepts) {
        const std::size_t from = at;
        while (at < token.size() && accepts(token[at])) ++at;
        return at > from;
    };
    const auto next_is = [&](std::string_view characters) {
        return at < token.size() && characters.find(token[at]) != std::string_view::npos;
    };
    if (next_is("-")) ++at;
    if (next_is("0")) {
        ++at;
    } else if (!skip(is_digit)) {
        return false;
    }
    if (next_is(".")) {
        ++at;
        if (!skip(is_digit)) return false;
    }
    if (next_is("eE")) {
        ++at;
        if (next_is("+-")) ++at;
        if (!skip(is_digit)) return false;
    }
    return at == token.size();
}

// Whether the number overflows a double, read the way the JSON reader reads it.
bool beyond_double_range(std::string_view number) {
    static const locale_t c_numbers = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return std::isinf(strtod_l(std::string(number).c_str(), nullptr, c_numbers));
}

// Where byte `at` of the text lies, as the JSON reader says it.
std::string line_and_column(std::string_view text, std::size_t at) {
    const auto before = text.substr(0, at);
    const auto line = std::ranges::count(before, '\n') + 1;
    const auto line_start = before.rfind('\n');
    const auto column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What a number beyond the range of a double reads as, with its sign: written
// in no more characters than the shortest such number (1e309).
constexpr std::string_view beyond_double_text = "1e308";
constexpr double beyond_double_value = 1e308;

// A number beyond the range of a double, as the reader can take it, padded
// with spaces to the length of the number it stands for, so that every later
// place in the text keeps its line and column.
std::string beyond_double_stand_in(std::string_view number) {
    std::string stand_in = number.starts_with('-') ? "-" : "";
    stand_in += beyond_double_text;
    stand_in.resize(number.size(), ' ');
    return stand_in;
}

}  // namespace

Result<std::string> readable_json_text(std::string_view text, JsonDepth depth_rule) {
    // The reader skips a leading byte-order mark and stops at a NUL byte as if
    // the text ended there, while a JSON text holds neither.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail("syntax error at line 1, column 1: a byte-order mark is not JSON");
    }
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        return fail("syntax error at byte " + std::to_string(nul + 1) + ": a NUL byte is not JSON");
    }
    std::string readable;
    readable.reserve(text.size());
    std::size_t depth = 0;  // of the arrays and objects open here, while the text is JSON so far
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        if (text[at] == '"') {
            // A string, through its closing quotation mark, stays as it is.
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            readable += text.substr(at, end - at);
        } else if (text[at] == '-' || is_digit(text[at])) {
            while (end < text.size() && is_number_character(text[end])) ++end;
            const auto token = text.substr(at, end - at);
            readable += is_json_number(token) && beyond_double_range(token)
                            ? beyond_double_stand_in(token)
                            : std::string(token);
        } else {
            if (text[at] == '[' || text[at] == '{') {
                if (++depth > json_nesting_limit && depth_rule == JsonDepth::limited) {
                    return fail("syntax error at " + line_and_column(text, at) + ": more than " +
                                std::to_string(json_nesting_limit) +
                                " levels of nested arrays and objects");
                }
            } else if ((text[at] == ']' || text[at] == '}') && depth > 0) {
                --depth;  // one with nothing open is the reader's to refuse
            }
            readable += text[at];
        }
        at = end;
    }
    return readable;
}

bool read_json_events(std::string_view text, nlohmann::json::json_sax_t& reader) {
    const auto readable = readable_json_text(text, JsonDepth::any);
    return readable && nlohmann::json::sax_parse(*readable, &reader,
                                                 nlohmann::json::input_format_t::json,
                                                 /*strict=*/true, /*ignore_comments=*/false);
}

std::optional<double> json_double(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const auto number = value.get<double>();
    if (std::abs(number) >= beyond_double_value) return std::nullopt;
    return number;
}

std::optional<nlohmann::json> parse_json_document(std::string_view text) {
    const auto readable = readable_json_text(text, JsonDepth::limited);
    if (!readable) return std::nullopt;
    auto document = nlohmann::json::parse(*readable, /*cb=*/nullptr, /*allow_exceptions=*/false,
                                          /*ignore_comments=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

}  // namespace zevra
