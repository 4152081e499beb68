// settings.json: any text either gives nothing or settings that the app's own
// writer turns back into a text that reads as the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = zevra::parse_settings(text);
    if (!settings) return 0;
    const auto again = zevra::parse_settings(zevra::settings_text(*settings));
    if (!again || *again != *settings) std::abort();
    return 0;
}
