#pragma once
// Writing the reminder ledger to reminders.json.

#include <filesystem>
#include <string>

#include "state/app_state.h"

namespace zevra {

// The compact file text: {"handled":{"<id>":<seconds>,...}}.
std::string ledger_json(const Ledger& handled);

// Writes reminders.json in the data directory atomically; failures are ignored.
void save_reminders(const std::filesystem::path& data_dir, const Ledger& handled);

}  // namespace zevra
