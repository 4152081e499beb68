/*
 * Builds the reminder plan from the items. Each active item's reminder texts become reminders
 * whose ids join the prefix, the item id and the second. Each reminder is then filed as upcoming,
 * kept because it is pending and past, or due. The earliest upcoming ones join the kept ids as the
 * wanted set, and every pending reminder id outside that set is cancelled. task_link builds the
 * escaped link each notification opens.
 */
#include "reminder_plan.h"

#include <algorithm>
#include <cstdio>

#include "reminder_body.h"
#include "state/time_text.h"
#include "util/unicode.h"

namespace zevra {
namespace {

bool takes_reminders(const Item& item) {
    // Items with no id, or done, or cancelled get no reminders, so any of their pending reminders
    // end up cancelled.
    return !item.id.empty() && !item.done && !item.cancelled;
}

std::string reminder_title(const Item& item) {
    const std::string_view trimmed = trim_white_space(item.title);
    // A title of only white space falls back to "Reminder".
    return trimmed.empty() ? std::string("Reminder") : std::string(trimmed);
}

// One reminder per distinct second among the item's reminder texts.
std::vector<PlannedReminder> item_reminders(const Item& item, bool hour12) {
    std::vector<PlannedReminder> reminders;
    std::set<std::int64_t> seen;
    for (const std::string& text : item.reminders) {
        const auto instant = parse_timestamp(text);
        if (!instant) continue;
        const std::int64_t at = instant->seconds;  // the fraction is dropped
        // Two texts in the same second would build the same id, so only the first is kept;
        // 10:00:00.2 and 10:00:00.7 give one reminder.
        if (!seen.insert(at).second) continue;
        reminders.push_back({std::string(reminder_id_prefix) + item.id + ":" + std::to_string(at),
                             item.id, reminder_title(item), reminder_body(item, at, hour12), at});
    }
    return reminders;
}

}  // namespace

void order_reminders(std::vector<PlannedReminder>& reminders) {
    std::stable_sort(reminders.begin(), reminders.end(),
                     [](const PlannedReminder& a, const PlannedReminder& b) {
                         if (a.at != b.at) return a.at < b.at;
                         // Equal times fall back to the id, so the order, and with it which
                         // reminders fit under the limit, does not depend on the order of the
                         // items.
                         return a.id < b.id;  // std::string compares bytes, prefix first
                     });
}

std::vector<std::string> select_stale_reminder_ids(const std::set<std::string>& pending,
                                                   const std::set<std::string>& wanted) {
    std::vector<std::string> stale;
    for (const std::string& id : pending) {  // a std::set iterates in byte order
        // Ids without the prefix, such as the test notification, are never cancelled.
        if (id.starts_with(reminder_id_prefix) && !wanted.contains(id)) stale.push_back(id);
    }
    return stale;
}

ReminderPlan plan_reminders(const std::vector<Item>& items, std::int64_t now,
                            const Ledger& handled, const std::set<std::string>& pending,
                            bool hour12) {
    ReminderPlan plan;
    // A pending request whose time has come is being handed to the centre
    // (one whose server was away is tried again for a while): it is neither
    // withdrawn nor delivered a second time.
    std::set<std::string> wanted;
    for (const Item& item : items) {
        if (!takes_reminders(item)) continue;
        for (PlannedReminder& reminder : item_reminders(item, hour12)) {
            // A reminder at exactly now is not upcoming; it falls through to the pending and due
            // checks.
            if (reminder.at > now) {
                plan.upcoming.push_back(std::move(reminder));
            } else if (pending.contains(reminder.id)) {
                wanted.insert(reminder.id);
            } else if (reminder.at >= now - due_window_seconds && !handled.contains(reminder.id)) {
                plan.due.push_back(std::move(reminder));
            }
        }
    }
    order_reminders(plan.upcoming);
    order_reminders(plan.due);

    // Only the first 60 by time are scheduled. A pending upcoming reminder beyond them is not
    // wanted, so it is cancelled.
    const std::size_t scheduled = std::min(plan.upcoming.size(), scheduled_reminder_limit);
    for (std::size_t i = 0; i < scheduled; ++i) {
        const PlannedReminder& reminder = plan.upcoming[i];
        wanted.insert(reminder.id);
        // A reminder already pending stays wanted but is not added again.
        if (!pending.contains(reminder.id)) plan.to_add.push_back(reminder);
    }
    // This runs after both loops, so `wanted` holds both the past pending ids and the scheduled
    // ones.
    plan.cancel = select_stale_reminder_ids(pending, wanted);
    return plan;
}

std::string task_link(std::string_view web_base, std::string_view item_id) {
    std::string link(web_base);
    link += "/app?open=task:";
    // Only ASCII letters, digits and - . _ ~ pass through. Every other byte, each byte of a
    // multi-byte UTF-8 character included, becomes %XX in uppercase hex, so "a b" becomes "a%20b".
    for (const char c : item_id) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                          byte == '_' || byte == '~';
        if (kept) {
            link += c;
        } else {
            // Four bytes hold the percent sign, two hex digits and the NUL.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            link += escape;
        }
    }
    return link;
}

}  // namespace zevra
