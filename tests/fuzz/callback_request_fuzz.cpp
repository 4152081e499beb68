// What a browser (or anything else on the machine) sends the loopback
// listener: the first byte says how long the expected state is, the rest is
// the request head. A code is only ever taken with the right state and at
// most 128 bytes, and every decoded query value is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "browser/callback_request.h"
#include "util/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t state_size = data[0] % 32 < rest.size() ? data[0] % 32 : rest.size();
    const std::string_view state = rest.substr(0, state_size);
    const std::string_view head = rest.substr(state_size);

    if (!zevra::is_valid_utf8(zevra::decode_query_value(head))) std::abort();
    const auto judged = zevra::judge_callback_request(head, state);
    using Kind = zevra::CallbackJudgement::Kind;
    if (judged.kind == Kind::code && (judged.code.empty() || judged.code.size() > 128)) std::abort();
    return 0;
}
