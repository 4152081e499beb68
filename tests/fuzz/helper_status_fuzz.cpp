// The helper's status.json: any text either parses or is refused with a
// description; reading a text never counts as a missing or unreadable file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "helper/knock/helper_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zevra::StatusRead read = zevra::parse_helper_status(text);
    const bool parsed = std::holds_alternative<zevra::status_read::Parsed>(read);
    const auto* refused = std::get_if<zevra::status_read::Unparsable>(&read);
    if (!parsed && (!refused || refused->text.empty())) std::abort();
    return 0;
}
