/*
 * Turns an email and password into a signed-in account: sign_in checks the input and fetches a
 * credential over HTTP, and complete_sign_in applies any credential. complete_sign_in holds
 * account_change throughout, so it never interleaves with a sign-out or with the sync loop's
 * removal of a rejected token.
 */
#include "account/sign_in.h"

#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "account/keychain.h"
#include "api/api_request.h"
#include "lib/app.h"
#include "state/publish.h"
#include "state/settings.h"
#include "util/unicode.h"
#include "util/unicode_case.h"

namespace zevra {

Result<void> sign_in(App& app, const std::string& email, const std::string& password) {
    const std::string typed_email = to_lower_unicode(trim_white_space(email));
    if (typed_email.empty() || password.empty()) return fail("Enter your email and password.");

    std::string api_base;
    std::shared_ptr<HttpClient> http;
    {
        // The base URL and client are copied under the lock and the lock is released before the
        // request, so the network wait never holds AppState.
        auto locked = app.state->lock();
        api_base = locked->api_base;
        http = locked->http;
    }

    const nlohmann::json body = {{"client", "mac"}, {"email", typed_email}, {"password", password}};
    auto credential = request_credential(*http, api_base, "/api/auth/login/", body);
    if (!credential) return fail(credential.error().message);
    return complete_sign_in(app, api_base, credential.value(), typed_email);
}

Result<void> complete_sign_in(App& app, const std::string& api_base, const Credential& credential,
                              const std::string& fallback_email) {
    const std::lock_guard one_account_change(app.state->account_change);
    auto stored = keychain_store_task(app.platform.keychain, api_base, credential.token);
    // A Keychain refusal returns here, before AppState or settings.json change at all.
    if (!stored) return stored;

    {
        auto locked = app.state->lock();
        locked->token = credential.token;
        const User& user = credential.user;
        locked->settings.email = user.email.empty() ? fallback_email : user.email;
        locked->settings.name =
            user.name.empty() ? std::nullopt : std::optional<std::string>(user.name);
        save_settings(locked->data_dir, locked->settings);
        locked->link = LinkState::connected;
        locked->link_detail.reset();
        locked->notice.reset();
        // With the revision and items cleared and snapshot_loaded false, the next sync pass finds
        // no fresh snapshot and fetches one for the new account.
        locked->snapshot_rev.reset();
        locked->items.clear();
        locked->snapshot_loaded = false;
    }
    publish_state(app);
    app.state->wake_both();
    return {};
}

}  // namespace zevra
