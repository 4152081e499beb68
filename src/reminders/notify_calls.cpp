/*
 * Adapts strings and id lists to the module's C-string calls. Each text is copied without NUL
 * characters before it is passed. The pending answer is freed through the module's own release and
 * parsed as a JSON id list. Cancellations go out as one JSON array of ids.
 */
#include "notify_calls.h"

#include <algorithm>
#include <memory>

#include "util/json_id_list.h"
#include "util/json_text.h"
#include "util/unicode.h"

namespace zevra {

std::string to_c_string(std::string_view text) {
    std::string copy(text);
    // An embedded NUL would end the C string early at the module, so all of them are dropped;
    // "a\0b" is passed as "ab".
    std::erase(copy, '\0');
    return copy;  // c_str() adds the terminating NUL
}

NotifyAddResult notify_add(NotificationModule& module, std::string_view id,
                           std::string_view title, std::string_view body, std::string_view url,
                           std::int64_t when) {
    const std::string c_id = to_c_string(id), c_title = to_c_string(title),
                      c_body = to_c_string(body), c_url = to_c_string(url);
    const std::int32_t code = module.add(c_id.c_str(), c_title.c_str(), c_body.c_str(),
                                         c_url.c_str(), static_cast<double>(when));
    // Only code 0 means taken; any other code, negatives included, is kept as the refusal.
    if (code == 0) return {};
    return {code};
}

std::set<std::string> notify_pending(NotificationModule& module) {
    const auto release = [&module](char* text) { module.release(text); };
    std::string text;
    {
        // The answer goes back through module.release when this scope ends, whichever way it is
        // left; a null answer returns an empty set at once.
        const std::unique_ptr<char, decltype(release)> answer(module.pending(), release);
        if (!answer) return {};
        text = replace_invalid_utf8(answer.get());
    }

    return parse_id_list(text).value_or(std::set<std::string>{});
}

void notify_cancel(NotificationModule& module, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    std::string list = "[";
    for (const std::string& id : ids) {
        // A size above 1 means an id already follows the bracket, so each later id gets a comma:
        // ["a","b"].
        if (list.size() > 1) list += ',';
        append_json_string(list, id);
    }
    list += ']';
    module.cancel(to_c_string(list).c_str());
}

}  // namespace zevra
