#pragma once
// Reading the reminder ledger, reminders.json, at start-up.

#include <filesystem>
#include <optional>
#include <string_view>

#include "state/app_state.h"

namespace zevra {

// Parses the text of reminders.json; nothing on any failure.
std::optional<Ledger> parse_ledger(std::string_view text);

// Reads reminders.json in the data directory; any failure gives an empty map.
Ledger read_ledger(const std::filesystem::path& data_dir);

}  // namespace zevra
