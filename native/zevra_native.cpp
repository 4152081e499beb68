// The C interface: each function hands over to the module's body.

#include "zevra_native.h"

#include "notify_module.h"

extern "C" {

void zevra_notify_setup(void) { zevra::native::zevraNotifySetup(); }

void zevra_notify_setup_in(const char* data_dir, const char* app_icon) {
    zevra::native::zevraNotifySetupIn(data_dir, app_icon);
}

int32_t zevra_notify_status(void) { return zevra::native::zevraNotifyStatus(); }

int32_t zevra_notify_request(void) { return zevra::native::zevraNotifyRequest(); }

int32_t zevra_notify_add(const char* id, const char* title, const char* body, const char* url,
                         double when) {
    return zevra::native::zevraNotifyAdd(id, title, body, url, when);
}

// The returned string is allocated by the module body and goes back through zevra_native_free.
char* zevra_notify_pending(void) { return zevra::native::zevraNotifyPending(); }

void zevra_notify_cancel(const char* ids_json) { zevra::native::zevraNotifyCancel(ids_json); }

void zevra_native_free(char* text) { zevra::native::zevraNativeFree(text); }

}  // extern "C"
