#include "lib/setup.h"

#include <filesystem>
#include <system_error>

#include "account/sync_loop.h"
#include "api/http_client.h"
#include "helper/install/helper_script.h"
#include "helper/install/install_task.h"
#include "lib/app.h"
#include "lib/startup_config.h"
#include "lib/watch_helper.h"
#include "state/ledger_file.h"
#include "state/settings.h"
#include "tray/build_tray.h"
#include "tray/tray_ticker.h"

namespace zevra {

Result<void> setup(App& app, std::span<const std::string> args) {
    Platform& platform = app.platform;

    // The application-data folder is looked up even when ZEVRA_DESKTOP_DIR
    // names another one: without it the app does not start.
    const auto app_data_dir = platform.shell.app_data_dir();
    if (!app_data_dir) return fail("the application-data folder could not be found");

    AppData data;
    // Made absolute once: the line that runs the helper's install script as
    // root names the token file in it, and the prompt program runs that line
    // from another folder.
    std::error_code no_current_folder;
    data.data_dir = std::filesystem::absolute(choose_data_dir(*app_data_dir), no_current_folder);
    if (no_current_folder) return fail("the application-data folder could not be found");
    // The sign-in token is on disk only while an install script runs; a file
    // still there is from a run that ended with the app.
    remove_helper_token(data.data_dir);
    data.settings = read_settings(data.data_dir);
    data.api_base = choose_base("ZEVRA_API_URL", data.settings.api_url);
    data.http = make_http_client();
    if (!data.http) return fail("an http client: the HTTP library could not be set up");
    data.started_hidden = started_hidden(args);
    data.handled = read_ledger(data.data_dir);
    data.web_base = choose_base("ZEVRA_WEB_URL", data.settings.web_url);
    data.installer = find_installer(platform.shell, data.data_dir).has_value();
    const auto autostart = platform.login_item.is_enabled();
    data.autostart = autostart.ok() && *autostart;
    const std::filesystem::path data_dir = data.data_dir;
    app.state = std::make_shared<AppState>(std::move(data));

    platform.notifications.setup(data_dir);

    if (auto tray = build_tray(app); !tray) return tray;

    if (app.state->lock()->started_hidden) {
        platform.shell.set_activation_policy(ActivationPolicy::accessory);
    }

    app.start_background_task([&app] { account_sync_loop(app); });
    app.start_background_task([&app] { watch_helper(app); });
    app.start_background_task([&app] { tray_ticker(app); });
    return {};
}

}  // namespace zevra
