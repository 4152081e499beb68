#pragma once
// The bodies behind the C interface of zevra_native.h, one for each function.

#include <cstdint>

namespace zevra::native {

void zevraNotifySetup();
void zevraNotifySetupIn(const char* data_dir, const char* app_icon);
std::int32_t zevraNotifyStatus();
std::int32_t zevraNotifyRequest();
std::int32_t zevraNotifyAdd(const char* id, const char* title, const char* body,
                            const char* url, double when);
char* zevraNotifyPending();
void zevraNotifyCancel(const char* ids_json);
void zevraNativeFree(char* text);

}  // namespace zevra::native
