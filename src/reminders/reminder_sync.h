#pragma once
// Makes the notification centre match the reminder plan and keeps the ledger.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records.h"
#include "platform/notification_module.h"
#include "reminders/reminder_plan.h"
#include "state/app_state.h"
#include "state/view_types.h"
#include "util/fair_mutex.h"

namespace zevra {

// What the account sync loop copies out of AppState for one reminder sync.
struct ReminderSyncJob {
    std::vector<Item> items;          // the snapshot's items with reminders
    std::filesystem::path data_dir;   // where reminders.json lives
    std::string web_base;             // no trailing slash
    Ledger handled;                   // the ledger as AppState holds it
    bool enabled = false;             // a snapshot was loaded since sign-in
    bool hour12 = false;
};

struct ReminderSyncResult {
    std::optional<ReminderPlan> plan;  // none when the job was not enabled
    NotificationPermission permission = NotificationPermission::not_asked;
    Ledger handled;                    // changed only while notifications are allowed
};

// Holds on to the account the job was made for during one change of the
// notification centre, so that no sign-out or sign-in lands in the middle of
// it; a lock that owns nothing when that account has gone meanwhile.
using AccountHold = std::function<std::unique_lock<FairMutex>()>;

// Ledger entries whose reminder time is older than this many seconds go.
inline constexpr std::int64_t ledger_keep_seconds = 172800;

// Blocking: reads the permission, plans, and while notifications are allowed
// withdraws stale reminders, records and saves what it hands over, then
// schedules and delivers through `module`. Each change of the centre (the
// withdrawal, each reminder handed over) is made under its own `hold_account`,
// so an account change waits for one of them at most. When the job's account
// has gone before the withdrawal, nothing is changed and the job's ledger comes
// back as it was; when it goes during the hand-over, the rest is not handed
// over and leaves the ledger again. The caller stores the result in AppState.
ReminderSyncResult reminder_sync_task(NotificationModule& module, ReminderSyncJob job,
                                      const AccountHold& hold_account);

}  // namespace zevra
