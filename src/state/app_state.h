#pragma once
// The one shared record of the running app, behind one mutex, with the two
// wake-up signals beside it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records.h"
#include "state/settings.h"
#include "state/state_view.h"
#include "state/time_text.h"
#include "state/view_types.h"
#include "state/wake_signal.h"
#include "util/fair_mutex.h"

namespace zevra {

class HttpClient;

// Notification id → reminder time in Unix seconds.
using Ledger = std::map<std::string, std::int64_t>;

// Every field guarded by AppState's lock.
struct AppData {
    // Configuration, decided once by setup.
    std::filesystem::path data_dir;
    std::string api_base;
    std::shared_ptr<HttpClient> http;
    std::string web_base;
    bool installer = false;
    bool started_hidden = false;

    // Account, link and service data.
    Settings settings;
    std::optional<std::string> token;
    LinkState link = LinkState::starting;
    std::optional<std::string> link_detail;
    std::optional<std::string> notice;
    std::optional<Session> session;
    std::vector<BlockLine> blocks;
    std::int64_t clock_offset_ms = 0;
    std::vector<Item> items;
    std::optional<std::int64_t> snapshot_rev;
    std::optional<std::chrono::steady_clock::time_point> snapshot_fetched_at;
    bool snapshot_loaded = false;
    bool hour12 = false;

    // The helper's part of the view.
    HelperState helper_state = HelperState::checking;
    HelperAction helper_action = HelperAction::none;
    std::vector<HelperIssue> helper_issues;
    std::vector<std::string> helper_notes;
    std::vector<LockedLine> helper_locked;
    std::optional<std::string> helper_version;
    bool helper_busy = false;
    bool knock_now = false;
    std::optional<Instant> last_knock;  // the wall clock at the last knock

    // Notifications and reminders.
    NotificationPermission notifications = NotificationPermission::not_asked;
    Ledger handled;
    std::optional<NextReminder> next_reminder;
    std::uint64_t reminders_upcoming = 0;

    // Window, login item, view.
    bool window_shown = false;
    bool autostart = false;
    std::optional<StateView> last_view;
    std::uint64_t last_view_serial = 0;  // counts the views stored in last_view
};

class AppState {
public:
    explicit AppState(AppData initial) : data_(std::move(initial)) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Exclusive access to the fields for as long as the returned guard lives.
    class Locked {
    public:
        AppData* operator->() { return &data_; }
        AppData& operator*() { return data_; }
        void unlock() { lock_.unlock(); }

    private:
        friend class AppState;
        Locked(std::mutex& mutex, AppData& data) : lock_(mutex), data_(data) {}
        std::unique_lock<std::mutex> lock_;
        AppData& data_;
    };

    Locked lock() { return Locked(mutex_, data_); }

    WakeSignal account_wake;
    WakeSignal helper_wake;

    // Held by a sign-out from its start to its end, by a sign-in while it
    // takes effect, and by the account sync loop while it signs the user out
    // or makes one change of the notification centre for the account, so that
    // none lands in the middle of another. Taken in turn, so a sign-out or a
    // sign-in waits for the one change in hand, not for a whole hand-over.
    // Taken before the lock above, never while holding it.
    FairMutex account_change;

    // Signals `account_wake`, then `helper_wake`.
    void wake_both() {
        account_wake.signal();
        helper_wake.signal();
    }

private:
    std::mutex mutex_;
    AppData data_;
};

}  // namespace zevra
