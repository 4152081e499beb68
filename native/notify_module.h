#pragma once
// The bodies behind the C interface of zevra_native.h, one for each function.

#include <cstdint>

namespace zevra::native {

class NotificationCenter;

void zevraNotifySetup();
void zevraNotifySetupIn(const char* data_dir, const char* app_icon);
std::int32_t zevraNotifyStatus();
std::int32_t zevraNotifyRequest();
std::int32_t zevraNotifyAdd(const char* id, const char* title, const char* body,
                            const char* url, double when);
char* zevraNotifyPending();
void zevraNotifyCancel(const char* ids_json);
void zevraNativeFree(char* text);

// The same bodies over a given centre; those above use the module's shared one.
std::int32_t zevraNotifyStatus(NotificationCenter& center);
std::int32_t zevraNotifyAdd(NotificationCenter& center, const char* id, const char* title,
                            const char* body, const char* url, double when);
char* zevraNotifyPending(NotificationCenter& center);
void zevraNotifyCancel(NotificationCenter& center, const char* ids_json);

}  // namespace zevra::native
