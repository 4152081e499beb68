#pragma once
// Inert stand-ins for the platform pieces and core routines that are built
// on other branches (the menu bar, the secret store, the notification module,
// the tray texts, the settings and ledger readers, the time texts). This whole file goes away
// when those land; include it from exactly one source of each binary.

#include <memory>

#include "lib/app.h"
#include "platform/keychain_backend.h"
#include "platform/menu_bar.h"
#include "platform/notification_module.h"
#include "state/ledger_file.h"
#include "state/settings.h"
#include "state/time_text.h"
#include "tray/refresh_tray.h"

namespace zevra {

class PendingMenuBar : public MenuBar {
    class Item : public MenuBarItem {
        void set_title(const std::string&) override {}
        void set_item_text(const std::string&, const std::string&) override {}
    };

public:
    Result<std::unique_ptr<MenuBarItem>> build(const MenuBarSpec&) override {
        return std::unique_ptr<MenuBarItem>(std::make_unique<Item>());
    }
};

// No secret store: every question is answered "not available".
class PendingKeychain : public KeychainBackend {
    static constexpr std::int32_t not_available = -25291;

public:
    std::int32_t add(const std::string&, const std::string&, const std::string&) override {
        return not_available;
    }
    std::int32_t update(const std::string&, const std::string&, const std::string&) override {
        return not_available;
    }
    std::int32_t copy(const std::string&, const std::string&,
                      std::optional<std::string>&) override {
        return keychain_item_not_found;
    }
    std::int32_t remove(const std::string&, const std::string&) override {
        return keychain_item_not_found;
    }
};

// No notification centre.
class PendingNotifications : public NotificationModule {
public:
    void setup() override {}
    std::int32_t status() override { return -1; }
    std::int32_t request() override { return -1; }
    std::int32_t add(const char*, const char*, const char*, const char*, double) override {
        return -1;
    }
    char* pending() override { return nullptr; }
    void cancel(const char*) override {}
    void release(char*) override {}
};

[[gnu::weak]] void refresh_tray(App&) {}
[[gnu::weak]] Settings read_settings(const std::filesystem::path&) { return {}; }
[[gnu::weak]] Ledger read_ledger(const std::filesystem::path&) { return {}; }
[[gnu::weak]] std::optional<Instant> parse_timestamp(std::string_view) { return std::nullopt; }
[[gnu::weak]] std::int64_t unix_millis(Instant instant) {
    return instant.seconds * 1000 + instant.nanos / 1'000'000;
}

}  // namespace zevra
