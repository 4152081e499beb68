/*
 * Serializes the ledger to compact JSON by hand and writes it atomically as reminders.json in the
 * data directory.
 */
#include "ledger_save.h"

#include "state/write_atomic.h"
#include "util/json_text.h"

namespace zevra {

std::string ledger_json(const Ledger& handled) {
    std::string text = "{\"handled\":{";
    bool first = true;
    // The map iterates in key order, so the same ledger always gives the same text; an empty
    // ledger gives {"handled":{}}.
    for (const auto& [id, at] : handled) {
        if (!first) text += ',';
        first = false;
        append_json_string(text, id);
        text += ':';
        text += std::to_string(at);
    }
    text += "}}";
    return text;
}

void save_reminders(const std::filesystem::path& data_dir, const Ledger& handled) {
    write_atomic(data_dir / "reminders.json", ledger_json(handled));
}

}  // namespace zevra
