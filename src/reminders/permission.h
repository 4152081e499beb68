#pragma once
// Whether the app may post notifications: the module's status code read as a
// NotificationPermission, and the blocking tasks that read, request and try it.

#include <cstdint>
#include <string>

#include "platform/notification_module.h"
#include "reminders/notify_calls.h"
#include "state/view_types.h"

namespace zevra {

// -1 → unavailable, 0 → not_asked, 1 → denied, 2 → allowed; any other code
// → unavailable.
NotificationPermission permission_from_status(std::int32_t status);

// Blocking (up to 5 s): the current permission, asking nobody.
NotificationPermission read_notification_permission(NotificationModule& module);

// Blocking (up to 125 s): asks the system, then reads the permission anew.
NotificationPermission request_notification_permission(NotificationModule& module);

struct NotificationTestResult {
    NotificationPermission permission = NotificationPermission::not_asked;
    NotifyAddResult add;  // refused with code 0: nothing was sent
};

// Blocking: asks first when never asked, then, when allowed, delivers the test
// notification ("Zevra", "Notifications are working.", opening `link`) at once.
NotificationTestResult notification_test_task(NotificationModule& module,
                                              const std::string& link);

}  // namespace zevra
