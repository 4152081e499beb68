/*
 * Adapts a NotificationCenter to the NotificationModule interface by forwarding each call to the
 * native zevraNotify functions with the centre passed explicitly, so a test drives its own centre
 * along the app's path. setup does nothing, and request only repeats status.
 */
#pragma once
// The module's bodies over one centre of the test's own, as the app reaches
// the shared one through the C functions.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "notification_center.h"
#include "notify_module.h"
#include "platform/notification_module.h"

namespace zevra::testing {

class CentreModule : public NotificationModule {
public:
    explicit CentreModule(native::NotificationCenter& centre) : centre_(centre) {}
    void setup(const std::filesystem::path&) override {}
    std::int32_t status() override { return native::zevraNotifyStatus(centre_); }
    std::int32_t request() override { return status(); }
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        return native::zevraNotifyAdd(centre_, id, title, body, url, when);
    }
    char* pending() override { return native::zevraNotifyPending(centre_); }
    void cancel(const char* ids_json) override { native::zevraNotifyCancel(centre_, ids_json); }
    void release(char* text) override { native::zevraNativeFree(text); }

    // Copies the text before release frees it; nlohmann's parse throws if the text is not JSON,
    // and get throws unless it is an array of strings.
    std::vector<std::string> pending_ids() {
        char* text = pending();
        const std::string json = text;
        release(text);
        return nlohmann::json::parse(json).get<std::vector<std::string>>();
    }

private:
    // Only a reference is held, so the centre must outlive the module.
    native::NotificationCenter& centre_;
};

}  // namespace zevra::testing
