#pragma once
// Sign-in through the service's web site in the user's own browser.

#include "browser/callback_server.h"
#include "util/result.h"

namespace zevra {

struct App;

// The `sign_in_browser` command: opens the web site's connect page with a
// one-time challenge and the port of a loopback listener, waits for the tab
// to come back with a code, redeems it with the verifier and completes the
// sign-in; then answers the tab and shows the window. Starting it ends the
// sign-in that still waits before it as "Cancelled".
Result<void> sign_in_browser(App& app);

// The same, with the listener's limits given.
Result<void> sign_in_browser_within(App& app, const CallbackLimits& limits);

}  // namespace zevra
