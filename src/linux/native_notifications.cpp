/*
 * Forwards each notification call unchanged to the native C functions; only setup adds something,
 * the icon path.
 */
#include "linux/native_notifications.h"

#include "linux/notification_icon.h"
#include "linux/xdg_paths.h"
#include "zevra_native.h"

namespace zevra {

void NativeNotifications::setup(const std::filesystem::path& data_dir) {
    // The icon is looked up beside this binary. When none is found, the empty path is passed on as
    // an empty string.
    const std::string icon = notification_icon_for(own_binary_path());
    zevra_notify_setup_in(data_dir.c_str(), icon.c_str());
}

std::int32_t NativeNotifications::status() { return zevra_notify_status(); }

std::int32_t NativeNotifications::request() { return zevra_notify_request(); }

std::int32_t NativeNotifications::add(const char* id, const char* title, const char* body,
                                      const char* url, double when) {
    return zevra_notify_add(id, title, body, url, when);
}

char* NativeNotifications::pending() { return zevra_notify_pending(); }

void NativeNotifications::cancel(const char* ids_json) { zevra_notify_cancel(ids_json); }

// Strings from pending() are returned to the native library's own free function.
void NativeNotifications::release(char* text) { zevra_native_free(text); }

}  // namespace zevra
