#pragma once
// The body line of a reminder notification, from the item's start.

#include <cstdint>
#include <optional>
#include <string>

#include "api/records.h"

namespace zevra {

// The item's start in Unix seconds: its `date` at `start` minutes after
// midnight in the local time zone. Nothing without a valid date and start,
// or when that local time does not exist.
std::optional<std::int64_t> item_start(const Item& item);

// "Starts at 2:05 PM" / "Starts at 14:05" when the start is more than 30
// seconds after the reminder, "Starting now" within 30 seconds, else
// "Reminder".
std::string reminder_body(const Item& item, std::int64_t at, bool hour12);

}  // namespace zevra
