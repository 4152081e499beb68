/*
 * Fakes of each platform interface, each recording what the core asks of it and returning what the
 * test set in its public fields, plus TestApp, which builds one App over all of them. A test sets
 * failures or status codes on a fake before the call, then reads the records afterwards. Fakes
 * that calls from background threads may reach guard their records with a mutex. TestApp keeps the
 * background tasks the app starts, so the test decides when each one runs.
 */
#pragma once
// Fakes of the small platform interfaces, and a test app wired to all fakes.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "lib/app.h"
#include "platform/platform.h"

namespace zevra::testing {

// Each call is appended, so a test can check every title and item text in order, not only the
// last.
class FakeMenuBarItem : public MenuBarItem {
public:
    void set_title(const std::string& text) override {
        std::lock_guard lock(mutex);
        titles.push_back(text);
    }
    void set_item_text(const std::string& id, const std::string& text) override {
        std::lock_guard lock(mutex);
        item_texts.emplace_back(id, text);
    }
    void withdraw() override {}
    // Public so a test can lock it while reading titles or item_texts that another thread may
    // still be appending to.
    std::mutex mutex;
    std::vector<std::string> titles;
    std::vector<std::pair<std::string, std::string>> item_texts;
};

class FakeMenuBar : public MenuBar {
public:
    Result<std::unique_ptr<MenuBarItem>> build(const MenuBarSpec& spec) override {
        // A set failure returns before built_spec and last_item change, so both keep the values
        // from the last successful build.
        if (failure) return fail(*failure);
        built_spec = spec;
        auto item = std::make_unique<FakeMenuBarItem>();
        // Points into the item the caller now owns, so it is valid only while that unique_ptr
        // lives.
        last_item = item.get();
        return std::unique_ptr<MenuBarItem>(std::move(item));
    }
    std::optional<std::string> failure;
    std::optional<MenuBarSpec> built_spec;
    FakeMenuBarItem* last_item = nullptr;
};

class FakeLoginItem : public LoginItem {
public:
    Result<void> set_enabled(bool on) override {
        // A forced failure leaves enabled as it was, so a later is_enabled still reports the old
        // value.
        if (set_failure) return fail(*set_failure);
        enabled = on;
        return {};
    }
    Result<bool> is_enabled() override {
        // Independent of set_failure: a test can let writes succeed while reads fail.
        if (read_fails) return fail("cannot tell");
        return enabled;
    }
    bool enabled = false;
    bool read_fails = false;
    std::optional<std::string> set_failure;
};

class FakeOpener : public UrlOpener {
public:
    void open(const std::string& url) override {
        {
            std::lock_guard lock(mutex);
            opened.push_back(url);
        }
        // Runs after the lock is released, so the callback may call urls() or open again without
        // deadlocking on the non-recursive mutex.
        if (on_open) on_open(url);
    }
    // Plays what the desktop would do with the URL (a browser, say).
    std::function<void(const std::string&)> on_open;

    std::vector<std::string> urls() {
        std::lock_guard lock(mutex);
        return opened;
    }

private:
    std::mutex mutex;
    std::vector<std::string> opened;
};

// An in-memory secret store keyed by (service, account).
class FakeKeychain : public KeychainBackend {
public:
    std::int32_t add(const std::string& service, const std::string& account,
                     const std::string& data) override {
        std::lock_guard lock(mutex);
        // A forced status is returned before items is touched, so the store is unchanged.
        if (add_status) return *add_status;
        // try_emplace never overwrites: adding an existing (service, account) pair keeps the old
        // data and reports a duplicate.
        auto [it, inserted] = items.try_emplace({service, account}, data);
        return inserted ? keychain_ok : keychain_duplicate_item;
    }
    std::int32_t update(const std::string& service, const std::string& account,
                        const std::string& data) override {
        std::lock_guard lock(mutex);
        if (update_status) return *update_status;
        auto it = items.find({service, account});
        if (it == items.end()) return keychain_item_not_found;
        it->second = data;
        return keychain_ok;
    }
    std::int32_t copy(const std::string& service, const std::string& account,
                      std::optional<std::string>& data) override {
        std::lock_guard lock(mutex);
        if (copy_status) return *copy_status;
        auto it = items.find({service, account});
        if (it == items.end()) return keychain_item_not_found;
        data = it->second;
        return keychain_ok;
    }
    std::int32_t remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex);
        if (remove_status) return *remove_status;
        // erase returns 0 or 1 here, since each pair is a map key at most once.
        return items.erase({service, account}) ? keychain_ok : keychain_item_not_found;
    }

    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> items;
    std::optional<std::int32_t> add_status, update_status, copy_status, remove_status;
};

// A keychain whose removal waits until the test lets it go, so a sign-in can
// be made to complete while a sign-out is removing the item.
class GatedKeychain : public FakeKeychain {
public:
    // The wait happens before the base remove takes the lock, so other keychain calls go ahead
    // meanwhile. The test must set released, or this call never returns. Only one removal per
    // object: a second call would throw, because each promise can be satisfied, and its future
    // taken, only once.
    std::int32_t remove(const std::string& service, const std::string& account) override {
        entered.set_value();
        released.get_future().wait();
        return FakeKeychain::remove(service, account);
    }
    std::promise<void> entered, released;
};

// A notification module with a scripted status and a record of every call.
class FakeNotifications : public NotificationModule {
public:
    void setup(const std::filesystem::path& data_dir) override { setup_dirs.push_back(data_dir); }
    std::int32_t status() override { return status_code; }
    std::int32_t request() override {
        ++request_calls;
        return status_code;
    }
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        std::lock_guard lock(mutex);
        added.push_back({id, title, body, url, when});
        return add_code;
    }
    // Returns a heap copy that the caller hands back through release, which frees it.
    char* pending() override { return strdup(pending_json.c_str()); }
    void cancel(const char* ids_json) override {
        std::lock_guard lock(mutex);
        // A null list is recorded as an empty string.
        cancelled.emplace_back(ids_json ? ids_json : "");
    }
    void release(char* text) override { free(text); }

    struct Added {
        std::string id, title, body, url;
        double when;
    };
    std::mutex mutex;
    std::vector<std::filesystem::path> setup_dirs;
    int request_calls = 0;
    std::int32_t status_code = 2;
    std::int32_t add_code = 0;
    std::string pending_json = "[]";
    std::vector<Added> added;
    std::vector<std::string> cancelled;
};

// An App wired to fakes of every platform interface.
struct TestApp {
    // Declared before app, so every fake exists when app is built and is destroyed after it.
    FakeShell shell;
    FakeMenuBar menu_bar;
    FakeLoginItem login_item;
    FakeOpener opener;
    FakeKeychain keychain;
    FakeNotifications notifications;
    App app{Platform{shell, menu_bar, login_item, opener, keychain, notifications}};

    // The background loops setup would start, kept here instead of run.
    std::vector<std::function<void()>> background_tasks;

    // Gives the app a fresh AppState built from `data`.
    TestApp() {
        // Replaces the default starter, so no thread starts; a test runs a loop by calling its
        // entry in background_tasks.
        app.start_background_task = [this](std::function<void()> task) {
            background_tasks.push_back(std::move(task));
        };
    }

    AppState& start(AppData data = {}) {
        // Replaces any earlier state; the reference stays valid while app.state holds this object.
        app.state = std::make_shared<AppState>(std::move(data));
        return *app.state;
    }
};

}  // namespace zevra::testing
