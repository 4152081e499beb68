#pragma once
// Turns the items' reminder times into planned notifications and decides what
// to schedule, deliver at once, withdraw and show. Pure: no files, no module.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.h"
#include "state/app_state.h"

namespace zevra {

// Every notification the planner owns has an id starting with this.
inline constexpr std::string_view reminder_id_prefix = "zevra.reminder:";

// At most this many of the earliest upcoming reminders are scheduled ahead.
inline constexpr std::size_t scheduled_reminder_limit = 60;

// A reminder counts as due for this many seconds after its time.
inline constexpr std::int64_t due_window_seconds = 300;

struct PlannedReminder {
    std::string id;       // "zevra.reminder:{item id}:{at}"
    std::string item_id;
    std::string title;
    std::string body;
    std::int64_t at = 0;  // Unix seconds
    bool operator==(const PlannedReminder&) const = default;
};

struct ReminderPlan {
    std::vector<PlannedReminder> to_add;    // the first 60 upcoming not yet pending
    std::vector<PlannedReminder> due;       // passed at most 300 s ago, not handled or pending
    std::vector<std::string> cancel;        // pending reminder ids no longer wanted
    std::vector<PlannedReminder> upcoming;  // every reminder after now
    bool operator==(const ReminderPlan&) const = default;
};

ReminderPlan plan_reminders(const std::vector<Item>& items, std::int64_t now,
                            const Ledger& handled, const std::set<std::string>& pending,
                            bool hour12);

// Sorts by time, equal times by id byte by byte; stable.
void order_reminders(std::vector<PlannedReminder>& reminders);

// The pending reminder ids (never other notifications) not among `wanted`,
// sorted.
std::vector<std::string> select_stale_reminder_ids(const std::set<std::string>& pending,
                                                   const std::set<std::string>& wanted);

// The page of one item in the web app: "{web_base}/app?open=task:{escaped id}".
std::string task_link(std::string_view web_base, std::string_view item_id);

}  // namespace zevra
