#pragma once
// What the page posts to native code through its message handler.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace zevra {

// A primary-button press on a drag region: {"drag":true}.
struct PageDrag {};

// A command call: {"token":…,"id":…,"name":…,"args":…}; the answer goes back
// with the token and the id.
struct PageCall {
    std::string token;
    std::int64_t id = 0;
    std::string name;
    nlohmann::json args;  // an empty object when the message has none
};

using PageMessage = std::variant<PageDrag, PageCall>;

// The message in `text`; nothing when it is not a JSON object (read as every
// JSON the app takes), carries a drag member other than true, or lacks a
// string token, an integer id or a string name.
std::optional<PageMessage> read_page_message(std::string_view text);

}  // namespace zevra
