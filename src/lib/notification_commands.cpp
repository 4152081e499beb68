/*
 * Runs the two notification commands from a worker task. Each makes a blocking platform request,
 * stores and publishes the permission it reports, and turns any outcome short of success into a
 * text for the page. Both callers deal with allowed before calling refusal_text, so that function
 * only ever words unavailable, not_asked and denied.
 */
#include "lib/notification_commands.h"

#include <string>

#include "lib/app.h"
#include "reminders/permission.h"
#include "state/publish.h"

namespace zevra {
namespace {

// The failure text shared by both commands for a permission short of allowed.
std::string refusal_text(NotificationPermission permission, const char* denied_text) {
    switch (permission) {
        case NotificationPermission::unavailable:
            return "Notifications need the installed app, not a development run.";
        case NotificationPermission::not_asked:
            return "macOS would not ask. Move Zevra to the Applications folder and open it "
                   "from there.";
        case NotificationPermission::denied:
        case NotificationPermission::allowed:
            break;
    }
    return denied_text;
}

void store_permission(App& app, NotificationPermission permission) {
    app.state->lock()->notifications = permission;
    publish_state(app);
}

}  // namespace

Result<void> notifications_allow(App& app) {
    NotificationPermission permission;
    // If the request throws, the command returns before anything is stored, so the view keeps its
    // earlier permission and the account loop is not woken.
    try {
        permission = request_notification_permission(app.platform.notifications);
    } catch (...) {
        return fail("Could not ask macOS.");
    }
    store_permission(app, permission);
    app.state->account_wake.signal();
    if (permission == NotificationPermission::allowed) return {};
    return fail(refusal_text(
        permission, "Choose Allow in the macOS banner, or allow Zevra in System Settings."));
}

Result<void> notifications_test(App& app) {
    // The link is built under a lock that is released before the blocking test call.
    const std::string link = app.state->lock()->web_base + "/app";
    NotificationTestResult result;
    try {
        result = notification_test_task(app.platform.notifications, link);
    } catch (...) {
        return fail("Could not reach macOS.");
    }
    store_permission(app, result.permission);
    if (result.add.ok()) return {};
    // Permission was allowed yet the notification was refused, so the system's own code is shown
    // instead of the settings hint.
    if (result.permission == NotificationPermission::allowed) {
        return fail("macOS did not accept the notification (" +
                    std::to_string(*result.add.refused_code) + ").");
    }
    return fail(refusal_text(result.permission,
                             "Notifications are off for Zevra in System Settings."));
}

}  // namespace zevra
