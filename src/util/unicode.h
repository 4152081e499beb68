#pragma once
// The few Unicode rules the app needs on UTF-8 text.

#include <string>
#include <string_view>

namespace zevra {

bool is_valid_utf8(std::string_view text);

// Whether a code point has the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// The text without leading and trailing Unicode White_Space. Invalid UTF-8 at
// either end is left as it is.
std::string_view trim_white_space(std::string_view text);

// The bytes as UTF-8 text: each maximal ill-formed subsequence (the longest
// start of a valid sequence, or else one byte) becomes one U+FFFD.
std::string with_invalid_utf8_replaced(std::string_view bytes);

}  // namespace zevra
