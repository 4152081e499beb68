#include "util/unicode_case.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace zevra {
namespace {

// The C library's UTF-8 locale carries the Unicode simple case mappings.
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

// Switches the calling thread to the UTF-8 locale while it lives.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(previous_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t previous_;
};

constexpr wchar_t capital_i_with_dot = 0x130;

void append_code_point(std::string& out, wchar_t code_point) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, code_point, &state);
    if (length != static_cast<std::size_t>(-1)) out.append(bytes, length);
}

}  // namespace

std::string to_lower_unicode(std::string_view text) {
    const locale_t locale = utf8_locale();
    std::string out;
    out.reserve(text.size());
    if (locale == static_cast<locale_t>(0)) {
        for (const char c : text)
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return out;
    }
    const ThreadLocale in_utf8(locale);
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t code_point = 0;
        const std::size_t length =
            std::mbrtowc(&code_point, text.data() + at, text.size() - at, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            out += text[at++];
            state = {};
            continue;
        }
        const std::size_t used = length == 0 ? 1 : length;  // an embedded NUL
        if (code_point == capital_i_with_dot) {
            // Its full mapping is two code points, beyond the simple mapping.
            out += "i\xCC\x87";
        } else {
            append_code_point(
                out, static_cast<wchar_t>(towlower_l(static_cast<wint_t>(code_point), locale)));
        }
        at += used;
    }
    return out;
}

}  // namespace zevra
