/*
 * Parses one posted message into a drag or a command call, and rejects any message whose shape
 * does not match exactly.
 */
#include "lib/page_message.h"

#include "util/json_document.h"

namespace zevra {

std::optional<PageMessage> read_page_message(std::string_view text) {
    auto message = parse_json_document(text);
    if (!message || !message->is_object()) return std::nullopt;
    // A drag member decides the message on its own: with any value but true the whole message is
    // rejected, even if it also carries call fields.
    if (const auto drag = message->find("drag"); drag != message->end()) {
        if (*drag != true) return std::nullopt;
        return PageDrag{};
    }
    const auto token = message->find("token");
    const auto id = message->find("id");
    const auto name = message->find("name");
    if (token == message->end() || !token->is_string() || id == message->end() ||
        !id->is_number_integer() || name == message->end() || !name->is_string()) {
        return std::nullopt;
    }
    // When args is present it is kept as given, whatever its JSON type; only a missing args
    // becomes an empty object.
    return PageCall{
        .token = token->get<std::string>(),
        .id = id->get<std::int64_t>(),
        .name = name->get<std::string>(),
        .args = message->value("args", nlohmann::json::object()),
    };
}

}  // namespace zevra
