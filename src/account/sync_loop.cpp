/*
 * Keeps AppState in step with the service for the signed-in account. account_sync_loop calls start
 * once, then pass and a 10 s wait forever; each pass fetches the focus state, and every third
 * pass, or one after a wake or a change in notification permission, also the account record, the
 * snapshot when it is stale, and the reminder handoff. Requests run on copies taken under the
 * AppState lock, with the lock released, and their answers are written only while the token they
 * were fetched with is still held, apart from the reminder ledger.
 */
#include "account/sync_loop.h"

#include <algorithm>

#include "account/keychain.h"
#include "api/api_request.h"
#include "lib/app.h"
#include "reminders/permission.h"
#include "reminders/reminder_sync.h"
#include "state/publish.h"
#include "state/settings.h"
#include "util/unicode.h"
#include "util/unicode_case.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

constexpr auto pause_between_passes = 10s;
constexpr std::int64_t offset_threshold_ms = 2000;
// A snapshot whose rev still matches is fetched again once more than 899 seconds old; at exactly
// 899 it still counts as fresh.
constexpr std::int64_t snapshot_max_age_s = 899;
constexpr const char* signed_out_notice = "You were signed out. Sign in again.";

// Wall time feeds the clock offset; steady time measures snapshot age, which changes to the wall
// clock cannot shift.
class SystemSyncClock : public SyncClock {
public:
    Instant wall_now() const override { return instant_now(); }
    std::chrono::steady_clock::time_point monotonic_now() const override {
        return std::chrono::steady_clock::now();
    }
};

bool holds_token(const AppData& data, const std::string& token) {
    return data.token && *data.token == token;
}

}  // namespace

const SyncClock& system_sync_clock() {
    static const SystemSyncClock clock;
    return clock;
}

std::optional<BlockLine> guard_to_block(const std::map<std::string, Held>& held,
                                        const Guard& guard) {
    const auto entry = held.find(guard.id);
    // Only guards found in held and on duty become block lines; the locked flag comes from held.
    if (entry == held.end() || !entry->second.onDuty) return std::nullopt;
    const std::string_view name = trim_white_space(guard.name);
    // A name of only white space, like "  ", shows as "Untitled blocklist"; any other name is
    // shown trimmed.
    return BlockLine{name.empty() ? "Untitled blocklist" : std::string(name),
                     entry->second.locked};
}

std::vector<BlockLine> blocks_in_force(const FocusState& focus) {
    std::vector<std::pair<std::string, BlockLine>> keyed;
    for (const Guard& guard : focus.guards) {
        if (auto block = guard_to_block(focus.held, guard)) {
            keyed.emplace_back(to_lower_unicode(block->name), std::move(*block));
        }
    }
    // Sorted by lower-cased name, so "apps" comes before "Work"; the stable sort keeps guards with
    // equal keys in their original order.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, BlockLine>::first);
    std::vector<BlockLine> blocks;
    for (auto& [key, block] : keyed) blocks.push_back(std::move(block));
    return blocks;
}

std::int64_t clock_offset_ms(Instant service_now, Instant local_now) {
    const std::int64_t millis = millis_between(local_now, service_now);
    // A difference of 1999 ms either way is stored as 0, while one of 2500 or -2500 is kept as it
    // is.
    return std::abs(millis) >= offset_threshold_ms ? millis : 0;
}

bool snapshot_is_fresh(bool loaded, std::optional<std::int64_t> stored_rev,
                       std::optional<std::chrono::steady_clock::time_point> fetched_at,
                       std::int64_t rev, std::chrono::steady_clock::time_point now) {
    // Fresh only when loaded, the stored rev equals the account's rev and the fetch was at most
    // 899 s ago; with no fetch time recorded the snapshot is stale.
    return loaded && stored_rev == rev && fetched_at &&
           std::chrono::duration_cast<std::chrono::seconds>(now - *fetched_at).count() <=
               snapshot_max_age_s;
}

AccountSync::AccountSync(App& app, const SyncClock& clock)
    : app_(app), state_(*app.state), clock_(clock) {}

void AccountSync::start() {
    // A token found in the Keychain shows as connecting until the first pass reaches the service.
    const std::string api_base = state_.lock()->api_base;
    const auto token = keychain_read_task(app_.platform.keychain, api_base);
    {
        auto locked = state_.lock();
        locked->link = token ? LinkState::connecting : LinkState::signed_out;
        locked->token = token;
    }
    refresh_notification_permission();
    publish_state(app_);
    pass_counter_ = 0;
}

void AccountSync::pass() {
    auto locked = state_.lock();
    // Without a token only the permission is refreshed and the view published; resetting the
    // counter makes the first pass after a sign-in a full one.
    if (!locked->token) {
        locked.unlock();
        refresh_notification_permission();
        publish_state(app_);
        pass_counter_ = 0;
        return;
    }
    const PassCopies copies{*locked->token, locked->http, locked->api_base};
    locked.unlock();

    // Passes 0, 3, 6 and so on are full; a changed notification permission makes any pass full.
    bool full = pass_counter_ % 3 == 0;
    if (refresh_notification_permission()) full = true;

    if (focus_step(copies) == Next::account_step) {
        // After a focus error other than Unauthorized the link is not_connected, so the account
        // step is skipped while the reminder handoff still runs.
        if (full && state_.lock()->link == LinkState::connected) account_step(copies);
        if (full && token_is_current(copies.token)) reminder_handoff(copies.token);
        publish_state(app_);
    }
    ++pass_counter_;
}

void AccountSync::wait(std::chrono::milliseconds pause) {
    // When wait_for returns true before the pause ends, the counter resets and the pass that
    // follows is full.
    if (state_.account_wake.wait_for(pause)) pass_counter_ = 0;
}

bool AccountSync::refresh_notification_permission() {
    NotificationPermission permission;
    try {
        permission = read_notification_permission(app_.platform.notifications);
    } catch (...) {
        return false;
    }
    auto locked = state_.lock();
    const bool changed = locked->notifications != permission;
    locked->notifications = permission;
    return changed;
}

bool AccountSync::token_is_current(const std::string& token) {
    return holds_token(*state_.lock(), token);
}

std::unique_lock<FairMutex> AccountSync::hold_account(const std::string& token) {
    // Waits for any sign-in or sign-out in progress to end, then releases the lock again if the
    // token changed meanwhile; callers test owns_lock before acting.
    std::unique_lock account(state_.account_change);
    if (!token_is_current(token)) account.unlock();
    return account;
}

bool AccountSync::handle_sync_error(const ApiError& error, const PassCopies& copies) {
    // Any error but Unauthorized only marks the link not_connected with the message, keeping the
    // token.
    if (error.kind != ApiErrorKind::Unauthorized) {
        auto locked = state_.lock();
        locked->link = LinkState::not_connected;
        locked->link_detail = error.message;
        return false;
    }
    // As a sign-out by the user does: a sign-in that completes meanwhile lands
    // before (and its token is left alone) or after, never in between.
    const auto account = hold_account(copies.token);
    // The token was replaced or removed during the wait, so the newer account is left alone; true
    // still ends the pass.
    if (!account.owns_lock()) return true;
    // The Keychain item and the token go while account_change is held, so later passes find no
    // token and the notice asks the user to sign in again.
    keychain_delete_task(app_.platform.keychain, copies.api_base);
    auto locked = state_.lock();
    locked->token.reset();
    locked->link = LinkState::signed_out;
    locked->link_detail.reset();
    locked->notice = signed_out_notice;
    locked->session.reset();
    locked->blocks.clear();
    return true;
}

AccountSync::Next AccountSync::focus_step(const PassCopies& copies) {
    auto focus = api_request<FocusState>(*copies.http, copies.api_base, HttpMethod::GET,
                                         "/api/focus/state/", copies.token, std::nullopt);
    if (!focus) {
        // A failure that arrives after the token changed belongs to the old account and is not
        // recorded.
        if (!token_is_current(copies.token)) return Next::end_of_pass;
        const bool token_gone = handle_sync_error(focus.error(), copies);
        publish_state(app_);
        // Only a removed token ends the pass here.
        return token_gone ? Next::end_of_pass : Next::account_step;
    }
    {
        auto locked = state_.lock();
        if (!holds_token(*locked, copies.token)) return Next::end_of_pass;
        const FocusState& record = focus.value();
        locked->link = LinkState::connected;
        locked->link_detail.reset();
        if (record.now) {
            if (const auto service_now = parse_timestamp(*record.now)) {
                locked->clock_offset_ms = clock_offset_ms(*service_now, clock_.wall_now());
            }
        }
        // A session with endedAt set is dropped, so only an open session is kept.
        locked->session = record.session && !record.session->endedAt ? record.session : std::nullopt;
        locked->blocks = blocks_in_force(record);
    }
    publish_state(app_);
    return Next::account_step;
}

void AccountSync::account_step(const PassCopies& copies) {
    auto me = api_request<Me>(*copies.http, copies.api_base, HttpMethod::GET, "/api/auth/me/",
                              copies.token, std::nullopt);
    if (!me) {
        if (token_is_current(copies.token)) handle_sync_error(me.error(), copies);
        return;
    }
    {
        auto locked = state_.lock();
        if (!holds_token(*locked, copies.token)) return;
        const Me& record = me.value();
        // An empty email in the answer never replaces the stored one, and settings.json is
        // rewritten only when the email really differs.
        if (!record.email.empty() && locked->settings.email != record.email) {
            locked->settings.email = record.email;
            save_settings(locked->data_dir, locked->settings);
        }
        if (record.preferences.is_object()) {
            const auto hour12 = record.preferences.find("hour12");
            // hour12 changes only when preferences hold a boolean under that key; otherwise the
            // earlier value stays.
            if (hour12 != record.preferences.end() && hour12->is_boolean()) {
                locked->hour12 = hour12->get<bool>();
            }
        }
        // A fresh snapshot ends the step here; otherwise the snapshot is fetched after the lock is
        // released.
        if (snapshot_is_fresh(locked->snapshot_loaded, locked->snapshot_rev,
                              locked->snapshot_fetched_at, record.rev, clock_.monotonic_now())) {
            return;
        }
    }
    snapshot_step(copies);
}

void AccountSync::snapshot_step(const PassCopies& copies) {
    auto snapshot = api_request<Snapshot>(*copies.http, copies.api_base, HttpMethod::GET,
                                          "/api/snapshot/", copies.token, std::nullopt);
    if (!snapshot) {
        if (token_is_current(copies.token)) handle_sync_error(snapshot.error(), copies);
        return;
    }
    std::vector<Item> items;
    for (Item& item : snapshot.value().items) {
        // Only items that carry reminders are kept; the snapshot's rev is stored even when none
        // do.
        if (!item.reminders.empty()) items.push_back(std::move(item));
    }
    auto locked = state_.lock();
    if (!holds_token(*locked, copies.token)) return;
    locked->items = std::move(items);
    locked->snapshot_loaded = true;
    locked->snapshot_rev = snapshot.value().rev;
    locked->snapshot_fetched_at = clock_.monotonic_now();
}

void AccountSync::reminder_handoff(const std::string& token) {
    // The job gets copies of the items, ledger and settings, so the sync runs without the AppState
    // lock; enabled stays false until a snapshot has loaded.
    ReminderSyncJob job;
    {
        auto locked = state_.lock();
        job.items = locked->items;
        job.data_dir = locked->data_dir;
        job.web_base = locked->web_base;
        job.handled = locked->handled;
        job.enabled = locked->snapshot_loaded;
        job.hour12 = locked->hour12;
    }
    ReminderSyncResult result;
    try {
        // The callback lets the sync take account_change only while this token is still current.
        result = reminder_sync_task(app_.platform.notifications, std::move(job),
                                    [&] { return hold_account(token); });
    } catch (...) {
        // A throwing sync changes nothing in AppState, the ledger included.
        return;
    }
    auto locked = state_.lock();
    // The ledger outlives the account: what a sync cut short by a sign-out or a
    // sign-in handed over stays recorded, as in reminders.json.
    locked->handled = std::move(result.handled);
    if (!holds_token(*locked, token)) return;  // signed out or in again meanwhile
    locked->notifications = result.permission;
    // Without a plan, the upcoming count and the next reminder keep their earlier values.
    if (result.plan) {
        const auto& upcoming = result.plan->upcoming;
        locked->reminders_upcoming = upcoming.size();
        // The next reminder is the first upcoming entry, its at multiplied by 1000, so 60 becomes
        // 60000.
        locked->next_reminder =
            upcoming.empty()
                ? std::nullopt
                : std::optional(NextReminder{upcoming.front().title, upcoming.front().at * 1000});
    }
}

void account_sync_loop(App& app) {
    AccountSync sync(app, system_sync_clock());
    sync.start();
    // Never returns; passes go on for as long as the calling thread runs.
    for (;;) {
        sync.pass();
        sync.wait(pause_between_passes);
    }
}

}  // namespace zevra
