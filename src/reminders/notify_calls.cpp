#include "notify_calls.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "util/json_text.h"

namespace zevra {
namespace {

// The bytes as UTF-8 text: each maximal ill-formed subsequence (the longest
// start of a valid sequence, or else one byte) becomes one U+FFFD.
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
        unsigned char low = 0x80, high = 0xBF;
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

}  // namespace

std::string to_c_string(std::string_view text) {
    std::string copy(text);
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
    if (code == 0) return {};
    return {code};
}

std::set<std::string> notify_pending(NotificationModule& module) {
    const auto release = [&module](char* text) { module.release(text); };
    std::string text;
    {
        const std::unique_ptr<char, decltype(release)> answer(module.pending(), release);
        if (!answer) return {};
        text = with_invalid_utf8_replaced(answer.get());
    }

    const auto list = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return {};
    std::set<std::string> ids;
    for (const auto& element : list) {
        if (!element.is_string()) return {};
        ids.insert(element.get<std::string>());
    }
    return ids;
}

void notify_cancel(NotificationModule& module, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    std::string list = "[";
    for (const std::string& id : ids) {
        if (list.size() > 1) list += ',';
        append_json_string(list, id);
    }
    list += ']';
    module.cancel(to_c_string(list).c_str());
}

}  // namespace zevra
