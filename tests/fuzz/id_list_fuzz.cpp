// The id lists that cross the notification module's C interface: any text
// gives nothing or a set of ids, and the list the app composes for those ids
// (to withdraw them) reads back as the same set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification_module.h"
#include "reminders/notify_calls.h"
#include "util/json_id_list.h"

namespace {

// Keeps what the app hands the module to cancel.
class CancelCapture final : public zevra::NotificationModule {
public:
    std::string cancelled;
    void setup(const std::filesystem::path&) override {}
    std::int32_t status() override { return 0; }
    std::int32_t request() override { return 0; }
    std::int32_t add(const char*, const char*, const char*, const char*, double) override { return 0; }
    char* pending() override { return nullptr; }
    void cancel(const char* ids_json) override { cancelled = ids_json; }
    void release(char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ids = zevra::parse_id_list(text);
    if (!ids || ids->empty()) return 0;
    CancelCapture module;
    zevra::notify_cancel(module, std::vector<std::string>(ids->begin(), ids->end()));
    // Ids with a NUL cannot cross the C interface whole; the rest must.
    for (const auto& id : *ids) {
        if (id.find('\0') != std::string::npos) return 0;
    }
    if (zevra::parse_id_list(module.cancelled) != ids) std::abort();
    return 0;
}
