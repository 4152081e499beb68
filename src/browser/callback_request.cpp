/*
 * Judges the head of one browser request to the loopback listener. judge_callback_request first
 * replaces invalid UTF-8, then takes the request line and splits it into method, target, path and
 * query at the first spaces and the first '?'. read_query picks out state, error and code, each
 * one decoded by decode_query_value. The checks run in a fixed order: a wrong method or path gives
 * not_found, a missing or unequal state gives bad_request, an error gives refused, and only after
 * that is the code's length checked.
 */
#include "browser/callback_request.h"

#include <optional>

#include "util/unicode.h"

namespace zevra {
namespace {

// A limit in bytes on the decoded code: a code of 129 bytes is a bad_request.
constexpr std::size_t longest_code = 128;

// Either case counts, so 'b' and 'B' both give 11.
std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// The byte of a two-character escape: two hex digits, or '+' and one.
std::optional<char> escaped_byte(char first, char second) {
    // The second character is needed as a hex digit in both forms, so it is checked first. "4A"
    // gives 74, and "+5" gives 5.
    const auto low = hex_digit(second);
    if (!low) return std::nullopt;
    // In the '+' form the byte is the single digit's value, 0 to 15.
    if (first == '+') return static_cast<char>(*low);
    const auto high = hex_digit(first);
    if (!high) return std::nullopt;
    // At most 15 * 16 + 15 = 255, which is one byte.
    return static_cast<char>(*high * 16 + *low);
}

// The request line: up to the first line feed, without a carriage return
// right before it.
std::string_view request_line(std::string_view text) {
    const auto end = text.find('\n');
    // A head cut short before any line feed is taken whole as the line.
    if (end == std::string_view::npos) return text;
    std::string_view line = text.substr(0, end);
    // Without this step, "GET /callback?code=x\r" would keep the '\r' at the end of the target and
    // so at the end of the code.
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// A field stays empty unless its key appears. An empty value still fills it, so "code=" gives an
// empty code, which is judged bad_request.
struct CallbackQuery {
    std::optional<std::string> state, error, code;
};

// Splits at every '&' and each piece at its first '='; a key met again
// replaces the earlier value. Keys are compared as sent, undecoded.
CallbackQuery read_query(std::string_view query) {
    CallbackQuery read;
    while (true) {
        const auto amp = query.find('&');
        // When there is no '&', amp is npos and substr takes the rest. The last piece is therefore
        // handled in the same pass. For "state=a&code=b&code=c", code ends as "c".
        const std::string_view piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        const std::string_view key = piece.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        if (key == "state") read.state = decode_query_value(value);
        if (key == "error") read.error = decode_query_value(value);
        if (key == "code") read.code = decode_query_value(value);
        if (amp == std::string_view::npos) return read;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

std::string decode_query_value(std::string_view raw) {
    std::string bytes;
    bytes.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size(); ++at) {
        const char c = raw[at];
        // A '%' needs two characters after it to start an escape, so a trailing "%4" stays as
        // "%4".
        if (c == '%' && at + 2 < raw.size()) {
            if (const auto byte = escaped_byte(raw[at + 1], raw[at + 2])) {
                bytes += *byte;
                at += 2;
                continue;
            }
        }
        // A '+' that starts no valid escape becomes a space, so "a+b" gives "a b" while "%+5"
        // gives byte 5.
        bytes += c == '+' ? ' ' : c;
    }
    // Escapes such as "%FF" can produce invalid UTF-8, and that is replaced only here, after
    // decoding.
    return replace_invalid_utf8(bytes);
}

CallbackJudgement judge_callback_request(std::string_view head, std::string_view expected_state) {
    using Kind = CallbackJudgement::Kind;
    const std::string text = replace_invalid_utf8(head);
    const std::string_view line = request_line(text);

    const auto first_space = line.find(' ');
    if (first_space == std::string_view::npos) return {Kind::not_found, {}};
    const std::string_view method = line.substr(0, first_space);
    const std::string_view after_method = line.substr(first_space + 1);
    const std::string_view target = after_method.substr(0, after_method.find(' '));
    const auto question = target.find('?');
    const std::string_view path = target.substr(0, question);
    // Both comparisons are exact and case-sensitive, so "get" or "/callback/" gives not_found.
    if (method != "GET" || path != "/callback") return {Kind::not_found, {}};

    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    CallbackQuery read = read_query(query);
    // The state is checked before the error, so a refusal that carries the wrong state is a
    // bad_request, not refused.
    if (!read.state || *read.state != expected_state) return {Kind::bad_request, {}};
    if (read.error) return {Kind::refused, {}};
    if (!read.code || read.code->empty() || read.code->size() > longest_code) {
        return {Kind::bad_request, {}};
    }
    return {Kind::code, std::move(*read.code)};
}

}  // namespace zevra
