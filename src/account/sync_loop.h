#pragma once
// The account sync loop: keeps the running app in step with the user's account
// (focus session, blocklists, account record, items and their reminders), one
// pass every 10 seconds or at once after a wake-up.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/api_error.h"
#include "api/records.h"
#include "state/time_text.h"
#include "state/view_types.h"
#include "util/fair_mutex.h"

namespace zevra {

struct App;
class AppState;

// The two clocks the loop reads; tests stand in for them.
class SyncClock {
public:
    virtual ~SyncClock() = default;
    virtual Instant wall_now() const = 0;
    virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
};

// The system's wall clock and its monotonic clock.
const SyncClock& system_sync_clock();

class AccountSync {
public:
    AccountSync(App& app, const SyncClock& clock);

    // Reads the token from the Keychain and publishes the first link state.
    void start();
    // One pass: the focus state, and on full passes the account record, the
    // snapshot and the reminder hand-off.
    void pass();
    // Waits for the pause or `account_wake`; a wake-up makes the next pass full.
    void wait(std::chrono::milliseconds pause);

    std::uint64_t pass_counter() const { return pass_counter_; }

private:
    struct PassCopies {
        std::string token;
        std::shared_ptr<class HttpClient> http;
        std::string api_base;
    };
    enum class Next { account_step, end_of_pass };

    bool refresh_notification_permission();
    bool token_is_current(const std::string& token);
    // The account-change lock, owned only while `token` is still the one in
    // AppState: sign-in and sign-out wait for it to be released.
    std::unique_lock<FairMutex> hold_account(const std::string& token);
    // True when the pass's token is no longer in force: this call signed the
    // user out, or a sign-in or sign-out replaced the token meanwhile.
    bool handle_sync_error(const ApiError& error, const PassCopies& copies);
    Next focus_step(const PassCopies& copies);
    void account_step(const PassCopies& copies);
    void snapshot_step(const PassCopies& copies);
    void reminder_handoff(const std::string& token);

    App& app_;
    AppState& state_;
    const SyncClock& clock_;
    std::uint64_t pass_counter_ = 0;
};

// The task setup starts: start, then passes and pauses for ever.
[[noreturn]] void account_sync_loop(App& app);

// A guard on duty becomes a blocklist line; nothing otherwise.
std::optional<BlockLine> guard_to_block(const std::map<std::string, Held>& held,
                                        const Guard& guard);

// The blocklists in force, sorted stably by their lower-case names.
std::vector<BlockLine> blocks_in_force(const FocusState& focus);

// The service clock minus the local one, or 0 while they differ by under 2 s.
std::int64_t clock_offset_ms(Instant service_now, Instant local_now);

// Whether the stored snapshot is still good for an account record of `rev`.
bool snapshot_is_fresh(bool loaded, std::optional<std::int64_t> stored_rev,
                       std::optional<std::chrono::steady_clock::time_point> fetched_at,
                       std::int64_t rev, std::chrono::steady_clock::time_point now);

}  // namespace zevra
