/*
 * Runs the whole browser sign-in. It copies the HTTP client and base addresses out of the locked
 * app state, makes the hand-off keys, opens the listener, begins a cancellable flow and opens the
 * connect page. callback_server then waits for the tab. Each outcome is mapped to a Result, and
 * only a code leads on to redeem, which posts the code with the verifier and completes the
 * sign-in. On every path where the tab's connection is held, the tab gets a page before the
 * function returns.
 */
#include "browser/sign_in_browser.h"

#include <memory>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "account/sign_in.h"
#include "api/api_request.h"
#include "browser/callback_answers.h"
#include "browser/callback_server.h"
#include "browser/handoff.h"
#include "lib/app.h"
#include "lib/main_window.h"
#include "lib/open_url.h"

namespace zevra {
namespace {

constexpr const char* close_tab = "You can close this tab.";

// The page gives the failure text and then tells the user to close the tab.
void answer_not_connected(UniqueFd connection, const std::string& failure) {
    send_page(std::move(connection), "200 OK", "Not connected", failure + " " + close_tab);
}

// Redeems the code with the verifier and completes the sign-in; the tab
// waits until both are done.
Result<void> redeem(App& app, const HttpClient& http, const std::string& api_base,
                    const std::string& verifier, CallbackOutcome::Code callback) {
    const nlohmann::json body = {{"code", callback.code}, {"verifier", verifier}};
    // On failure the tab shows the error's message, and the same message is returned.
    const auto credential = request_credential(http, api_base, "/api/auth/handoff/redeem/", body);
    if (!credential) {
        answer_not_connected(std::move(callback.connection), credential.error().message);
        return fail(credential.error().message);
    }
    const auto completed = complete_sign_in(app, api_base, credential.value(), "");
    if (!completed) {
        // complete_sign_in's error text goes to the tab unchanged and its result is passed back as
        // it is.
        answer_not_connected(std::move(callback.connection), completed.error());
        return completed;
    }
    // "Connected" is sent only after both the redeem and complete_sign_in have succeeded.
    send_page(std::move(callback.connection), "200 OK", "Connected", close_tab);
    show_main_window(app);
    return {};
}

// The wait for the browser; an escaping failure means no outcome.
std::optional<CallbackOutcome> wait_for_callback(UniqueFd listener, std::string state,
                                                 CancelFlag cancel, const CallbackLimits& limits) {
    // Any exception from the wait, such as a failed allocation, is turned into no outcome, which
    // the caller reports as "Could not start the sign-in."
    try {
        return callback_server(std::move(listener), std::move(state), std::move(cancel), limits);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

Result<void> sign_in_browser(App& app) { return sign_in_browser_within(app, {}); }

Result<void> sign_in_browser_within(App& app, const CallbackLimits& limits) {
    // The values are copied under the lock, and the lock is released at the end of the block, so
    // the long wait below holds no lock.
    std::shared_ptr<HttpClient> http;
    std::string api_base, web_base;
    {
        auto locked = app.state->lock();
        http = locked->http;
        api_base = locked->api_base;
        web_base = locked->web_base;
    }

    const HandoffKeys keys = make_handoff_keys();
    auto listener = open_loopback_listener();
    if (!listener) return fail("Could not start the sign-in.");
    // The flag is passed to the wait, which ends with Cancelled once it is set.
    const CancelFlag cancel = app.flow.begin();
    open_url(app.platform.opener,
             connect_url(web_base, listener->port, keys.state, keys.challenge));

    // The listener socket is moved into the wait and the state is copied into it, while
    // keys.verifier stays here for the redeem.
    auto outcome = wait_for_callback(std::move(listener->socket), keys.state, cancel, limits);
    if (!outcome) return fail("Could not start the sign-in.");

    // if constexpr picks the branch for each alternative of the variant, and the final else
    // handles Code.
    return std::visit(
        [&](auto&& ended) -> Result<void> {
            using Ended = std::decay_t<decltype(ended)>;
            if constexpr (std::is_same_v<Ended, CallbackOutcome::TimedOut>) {
                return fail("Sign-in timed out. Try again.");
            } else if constexpr (std::is_same_v<Ended, CallbackOutcome::Cancelled>) {
                return fail("Cancelled");
            } else if constexpr (std::is_same_v<Ended, CallbackOutcome::Refused>) {
                send_page(std::move(ended.connection), "200 OK", "Not connected", close_tab);
                // A refusal in the browser is reported with the same text as a cancel.
                return fail("Cancelled");
            } else {
                return redeem(app, *http, api_base, keys.verifier, std::move(ended));
            }
        },
        std::move(outcome->value));
}

}  // namespace zevra
