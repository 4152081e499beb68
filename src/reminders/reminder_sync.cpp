#include "reminder_sync.h"

#include "reminders/ledger_save.h"
#include "reminders/notify_calls.h"
#include "reminders/permission.h"
#include "state/time_text.h"

namespace zevra {
namespace {

// Hands each reminder over, holding the job's account for one add at a time,
// so that an account change waits for one answer of the centre at most. A
// refused reminder, and every one left once the account has gone, leaves the
// ledger again. True when any left.
bool hand_over(NotificationModule& module, const std::vector<PlannedReminder>& reminders,
               bool deliver_now, const std::string& web_base, const AccountHold& hold_account,
               Ledger& handled) {
    bool any_left = false;
    for (const PlannedReminder& reminder : reminders) {
        const std::unique_lock account = hold_account();
        const bool taken =
            account.owns_lock() &&
            notify_add(module, reminder.id, reminder.title, reminder.body,
                       task_link(web_base, reminder.item_id), deliver_now ? 0 : reminder.at)
                .ok();
        if (!taken) {
            handled.erase(reminder.id);
            any_left = true;
        }
    }
    return any_left;
}

}  // namespace

ReminderSyncResult reminder_sync_task(NotificationModule& module, ReminderSyncJob job,
                                      const AccountHold& hold_account) {
    const NotificationPermission permission = read_notification_permission(module);
    const std::int64_t now = instant_now().seconds;
    if (!job.enabled) return {std::nullopt, permission, std::move(job.handled)};

    if (permission != NotificationPermission::allowed) {
        ReminderPlan plan = plan_reminders(job.items, now, job.handled, {}, job.hour12);
        return {std::move(plan), permission, std::move(job.handled)};
    }

    const std::set<std::string> pending = notify_pending(module);
    ReminderPlan plan = plan_reminders(job.items, now, job.handled, pending, job.hour12);
    // The questions above may have waited long enough for a sign-out to end.
    Ledger& handled = job.handled;
    {
        const std::unique_lock account = hold_account();
        if (!account.owns_lock()) return {std::move(plan), permission, std::move(handled)};
        notify_cancel(module, plan.cancel);

        // Marked before sending, so a reminder handed over is never also due later.
        for (const auto* list : {&plan.to_add, &plan.due}) {
            for (const PlannedReminder& reminder : *list) handled[reminder.id] = reminder.at;
        }
        std::erase_if(handled,
                      [&](const auto& entry) { return entry.second < now - ledger_keep_seconds; });
        save_reminders(job.data_dir, handled);
    }

    const bool add_left =
        hand_over(module, plan.to_add, false, job.web_base, hold_account, handled);
    const bool due_left =
        hand_over(module, plan.due, true, job.web_base, hold_account, handled);
    if (add_left || due_left) save_reminders(job.data_dir, handled);

    return {std::move(plan), permission, std::move(handled)};
}

}  // namespace zevra
