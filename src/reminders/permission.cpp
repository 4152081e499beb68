/*
 * Maps the module's status codes onto NotificationPermission and builds the permission tasks on
 * that mapping. The test task reads first, asks only when never asked, and sends only when
 * allowed.
 */
#include "permission.h"

#include "state/time_text.h"

namespace zevra {

NotificationPermission permission_from_status(std::int32_t status) {
    // Read as unsigned, -1 and every other negative code land above 2.
    const auto code = static_cast<std::uint32_t>(status);
    if (code >= 3) return NotificationPermission::unavailable;
    // For this cast to match the header's mapping, the enum values 1, 2 and 3 must be not_asked,
    // denied and allowed.
    return static_cast<NotificationPermission>(code + 1);
}

NotificationPermission read_notification_permission(NotificationModule& module) {
    return permission_from_status(module.status());
}

NotificationPermission request_notification_permission(NotificationModule& module) {
    return permission_from_status(module.request());
}

NotificationTestResult notification_test_task(NotificationModule& module,
                                              const std::string& link) {
    NotificationTestResult result;
    result.permission = read_notification_permission(module);
    if (result.permission == NotificationPermission::not_asked) {
        result.permission = request_notification_permission(module);
    }
    if (result.permission != NotificationPermission::allowed) {
        // notify_add never reports 0 as a refusal, so code 0 marks that this task itself sent
        // nothing.
        result.add = {0};
        return result;
    }
    // The millisecond clock makes each test id differ from the one before. It lacks the reminder
    // prefix, so the planner never withdraws it.
    const std::string id = "zevra.test:" + std::to_string(unix_millis(instant_now()));
    result.add = notify_add(module, id, "Zevra", "Notifications are working.", link, 0);
    return result;
}

}  // namespace zevra
