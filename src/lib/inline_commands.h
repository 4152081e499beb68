#pragma once
// The bodies of the commands that run at once on the main thread (`ready`
// lives with the window, in window_events.h).

#include <string>

#include "lib/command_call.h"
#include "util/result.h"

namespace zevra {

struct App;

// The StateView as JSON.
RawJson get_state(App& app);

// Both loops start their next pass at once.
void refresh(App& app);

// Opens one of the service's pages named by `page`; any other name opens nothing.
void open_page(App& app, const std::string& page);

// Opens the web app.
void open_zevra(App& app);

// Switches the login item, stores what it now reports and publishes the view
// whether or not the switch worked.
Result<void> set_autostart(App& app, bool on);

// Whether signing out leaves the helper installed for this same account.
bool sign_out_keeps_helper(App& app);

// Cancels the browser sign-in under way, if any.
void cancel_browser_sign_in(App& app);

}  // namespace zevra
