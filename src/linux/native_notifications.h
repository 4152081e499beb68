#pragma once
// The notification module of the running app: the native C functions.

#include "platform/notification_module.h"

namespace zevra {

class NativeNotifications : public NotificationModule {
public:
    void setup(const std::filesystem::path& data_dir) override;
    std::int32_t status() override;
    std::int32_t request() override;
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override;
    char* pending() override;
    void cancel(const char* ids_json) override;
    void release(char* text) override;
};

}  // namespace zevra
