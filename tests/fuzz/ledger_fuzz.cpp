// reminders.json: any text either gives no ledger or a ledger that the app's
// own writer turns back into a text that reads as the same ledger.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reminders/ledger_save.h"
#include "state/ledger_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ledger = zevra::parse_ledger(text);
    if (!ledger) return 0;
    const auto again = zevra::parse_ledger(zevra::ledger_json(*ledger));
    if (!again || *again != *ledger) std::abort();
    return 0;
}
