// Time texts from the service and the helper: any text gives nothing or an
// instant whose nanoseconds lie within its second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/time_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto instant = zevra::parse_timestamp(text);
    if (instant && (instant->nanos < 0 || instant->nanos > 999'999'999)) std::abort();
    return 0;
}
