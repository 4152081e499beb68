/*
 * Decodes UTF-8 one code point at a time and builds the module's checks on that. decode_at
 * validates a sequence forward from a position. decode_before finds the code point that ends at a
 * position by stepping back over continuation bytes and then reusing decode_at. is_valid_utf8 and
 * trim_white_space walk the text with these two, while with_invalid_utf8_replaced uses its own
 * table of byte ranges so that it can size each ill-formed run.
 */
#include "util/unicode.h"

#include <optional>

namespace zevra {
namespace {

// length is the number of bytes the code point took, 1 to 4.
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Decodes the code point starting at `at`; nothing for invalid UTF-8 (overlong
// forms, surrogates and values above U+10FFFF included).
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead's high bits give the length; minimum rejects overlong forms, e.g. C0 80 decodes to
    // 0, below 0x80, so it fails.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is invalid, and this also keeps the reads inside
    // the text.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // For example, ED A0 80 decodes to D800, a surrogate, and is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{value, length};
}

// The start of the code point that ends just before `end`, if it is valid.
std::optional<Decoded> decode_before(std::string_view text, std::size_t end) {
    std::size_t start = end;
    // Steps back at most four bytes, stopping at the first byte that is not a continuation byte.
    while (start > 0 && end - start < 4) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    auto decoded = decode_at(text, start);
    // For example, with C3 A9 A9 and end 3, start reaches 0 and decodes two bytes, but 0 + 2 is
    // not 3, so there is nothing.
    if (!decoded || start + decoded->length != end) return std::nullopt;
    return decoded;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        if (!decoded) return false;
        at += decoded->length;
    }
    return true;
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decode_at(text, begin);
        if (!decoded || !is_unicode_white_space(decoded->code_point)) break;
        begin += decoded->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto decoded = decode_before(text, end);
        if (!decoded || !is_unicode_white_space(decoded->code_point)) break;
        end -= decoded->length;
    }
    return text.substr(begin, end - begin);
}

std::string with_invalid_utf8_replaced(std::string_view bytes) {
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            text += bytes[at++];
            continue;
        }
        // How many continuation bytes follow the lead, and the range of the
        // first one (which rules out overlong forms, surrogates and values
        // beyond U+10FFFF).
        std::size_t continuations = 0;
        // These bounds apply to the first continuation only: E0 needs A0 or more (else overlong),
        // ED at most 9F (no surrogates), F0 at least 90, and F4 at most 8F (up to U+10FFFF).
        unsigned char low = 0x80, high = 0xBF;
        // Leads C0, C1, F5 to FF and stray continuation bytes keep continuations 0, so each
        // becomes one U+FFFD.
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t end = at + 1;
        // For example, with E2 82 41 the 41 fails, so E2 82 becomes one U+FFFD and 41 starts the
        // next round.
        for (std::size_t k = 0; k < continuations && end < bytes.size(); ++k, ++end) {
            const auto next = static_cast<unsigned char>(bytes[end]);
            if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) break;
        }
        if (continuations > 0 && end - at == continuations + 1) {
            text.append(bytes.substr(at, end - at));
        } else {
            text += "\uFFFD";
        }
        at = end;
    }
    return text;
}

}  // namespace zevra
