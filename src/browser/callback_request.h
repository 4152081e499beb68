#pragma once
// How the loopback listener judges one request head: only a GET of
// /callback counts, and only with the expected state.

#include <string>
#include <string_view>

namespace zevra {

// One query value: "%XX" (two hex digits, or '+' and one hex digit) becomes
// that byte, a '%' that does not start such an escape stays, '+' becomes a
// space; invalid UTF-8 in the result becomes U+FFFD.
std::string decode_query_value(std::string_view raw);

struct CallbackJudgement {
    enum class Kind {
        not_found,    // not a GET of /callback: the fixed 404
        bad_request,  // a callback with a missing or wrong state, or no usable code
        refused,      // the user declined on the web site
        code,         // the code to redeem
    };
    Kind kind;
    std::string code;  // with `code`: 1 to 128 bytes
};

// Judges the raw bytes read from the browser (the head, possibly cut short).
CallbackJudgement judge_callback_request(std::string_view head, std::string_view expected_state);

}  // namespace zevra
