// The notification module's file of scheduled requests: any text gives no
// requests or requests that the module's own writer turns back into a text
// that reads as the same requests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pending_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto requests = zevra::native::parse_pending_store(text);
    if (requests.empty()) return 0;
    const auto again =
        zevra::native::parse_pending_store(zevra::native::compose_pending_store(requests));
    if (again != requests) std::abort();
    return 0;
}
