#pragma once
// The Notifications card's two page commands.

#include "util/result.h"

namespace zevra {

struct App;

// Asks the system for the right to notify, stores and publishes the answer
// and wakes the account loop; a failure text unless notifications are allowed.
Result<void> notifications_allow(App& app);

// Sends the test notification (asking first when never asked), stores and
// publishes the permission; a failure text unless the notification was taken.
Result<void> notifications_test(App& app);

}  // namespace zevra
