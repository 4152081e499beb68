#pragma once
// The app's side of the native notification module: C strings in and out,
// JSON lists, and the add code as a result.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification_module.h"

namespace zevra {

// Taken by the module, or refused with its add code.
struct NotifyAddResult {
    std::optional<std::int32_t> refused_code;  // none when the notification was taken
    bool ok() const { return !refused_code; }
};

// Schedules a notification for `when` (Unix seconds), or delivers it at once
// when `when` is 0.
NotifyAddResult notify_add(NotificationModule& module, std::string_view id,
                           std::string_view title, std::string_view body, std::string_view url,
                           std::int64_t when);

// The text without its NUL characters, ready to pass as a C string.
std::string to_c_string(std::string_view text);

// The ids of the requests scheduled and not yet delivered; empty when the
// module's answer cannot be read.
std::set<std::string> notify_pending(NotificationModule& module);

// Withdraws the pending requests with these ids; nothing is sent for none.
void notify_cancel(NotificationModule& module, const std::vector<std::string>& ids);

}  // namespace zevra
