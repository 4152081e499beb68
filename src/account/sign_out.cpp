#include "account/sign_out.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/keychain.h"
#include "api/api_request.h"
#include "lib/app.h"
#include "reminders/notify_calls.h"
#include "state/publish.h"
#include "state/settings.h"

namespace zevra {
namespace {

constexpr std::string_view reminder_id_prefix = "zevra.reminder:";

// Forgets the account; the helper's email, the service addresses, the
// reminder ledger, the clock offset and the helper's part of the view stay.
void clear_account(AppData& data) {
    data.token.reset();
    data.settings.email.reset();
    data.settings.name.reset();
    save_settings(data.data_dir, data.settings);
    data.link = LinkState::signed_out;
    data.link_detail.reset();
    data.notice.reset();
    data.session.reset();
    data.blocks.clear();
    data.items.clear();
    data.snapshot_loaded = false;
    data.snapshot_rev.reset();
    data.reminders_upcoming = 0;
    data.next_reminder.reset();
}

}  // namespace

bool helper_keeps_account(const AppData& data) {
    const bool helper_up = data.helper_state == HelperState::needs_repair ||
                           data.helper_state == HelperState::running;
    const auto& helper_email = data.settings.helper_email;
    const auto& email = data.settings.email;
    return helper_up && helper_email && email && *helper_email == *email;
}

void sign_out(App& app) {
    // A sign-in that completes meanwhile waits for the sign-out to end, so the
    // clearing below never wipes out the newer sign-in (nor the cleanup its
    // Keychain item).
    const std::lock_guard one_account_change(app.state->account_change);

    bool keeps_helper;
    std::string api_base;
    std::shared_ptr<HttpClient> http;
    std::optional<std::string> token;
    {
        auto locked = app.state->lock();
        keeps_helper = helper_keeps_account(*locked);
        api_base = locked->api_base;
        http = locked->http;
        token = locked->token;
    }

    if (token && !keeps_helper) {
        // Whatever the service answers, the sign-out goes on.
        (void)api_exchange(*http, api_base, HttpMethod::POST, "/api/auth/logout/", token,
                           nlohmann::json::object());
    }

    try {
        sign_out_cleanup_task(app.platform.keychain, app.platform.notifications, api_base);
    } catch (...) {
        // The account is cleared whatever happened to the item and the
        // notifications.
    }

    clear_account(*app.state->lock());
    publish_state(app);
    app.state->helper_wake.signal();
}

void sign_out_cleanup_task(KeychainBackend& keychain, NotificationModule& notifications,
                           std::string account) {
    keychain_delete(keychain, account);
    std::vector<std::string> reminder_ids;
    for (const auto& id : notify_pending(notifications)) {
        if (id.starts_with(reminder_id_prefix)) reminder_ids.push_back(id);
    }
    notify_cancel(notifications, reminder_ids);
}

}  // namespace zevra
