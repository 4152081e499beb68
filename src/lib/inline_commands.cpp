/*
 * Bodies of the commands the dispatcher answers at once on the main thread: each one reads or
 * changes the shared AppState under its lock, wakes the loops, or hands an address to the desktop
 * opener.
 */
#include "lib/inline_commands.h"

#include "account/sign_out.h"
#include "lib/app.h"
#include "lib/open_url.h"
#include "state/publish.h"

namespace zevra {

RawJson get_state(App& app) {
    auto locked = app.state->lock();
    const StateView view = build_state_view(*locked);
    // The view is built under the lock and turned into JSON only after the lock is released, so
    // the writing never holds up the loops.
    locked.unlock();
    RawJson json;
    write_state_view(view, json.text);
    return json;
}

void refresh(App& app) { app.state->wake_both(); }

void open_page(App& app, const std::string& page) {
    // The base is copied under a lock that ends with this statement, so the lock is not held while
    // the opener is called.
    const std::string web_base = app.state->lock()->web_base;
    if (page == "reset") {
        open_url(app.platform.opener, web_base + "/app/reset");
    } else if (page == "signup") {
        open_url(app.platform.opener, web_base + "/app/signup");
    } else if (page == "download") {
        open_url(app.platform.opener, web_base + "/download");
    } else if (page == "notification_settings") {
        open_url(app.platform.opener,
                 "x-apple.systempreferences:com.apple.Notifications-Settings.extension");
    }
}

void open_zevra(App& app) {
    auto locked = app.state->lock();
    open_url(app.platform.opener, locked->web_base + "/app");
}

Result<void> set_autostart(App& app, bool on) {
    LoginItem& login_item = app.platform.login_item;
    const Result<void> changed = login_item.set_enabled(on);
    // The stored flag is read back from the login item rather than taken from `on`. A failed read
    // counts as off, so the published view matches the item even when the switch failed.
    const Result<bool> enabled = login_item.is_enabled();
    app.state->lock()->autostart = enabled.ok() && *enabled;
    publish_state(app);
    if (!changed) return fail("Could not change the login setting: " + changed.error());
    return {};
}

bool sign_out_keeps_helper(App& app) { return helper_keeps_account(*app.state->lock()); }

void cancel_browser_sign_in(App& app) { app.flow.cancel(); }

}  // namespace zevra
