/*
 * Runs the helper's install and remove scripts as command tasks, and builds the shell line a user
 * could run instead. Each job marks the helper busy and publishes state, then runs the script job
 * with any exception swallowed. `finish` records the followed account on success, and
 * `finish_helper_job` clears busy, requests a knock and wakes the helper loop. State is copied out
 * under its lock before any long work starts.
 */
#include "lib/helper_commands.h"

#include <filesystem>
#include <optional>

#include "helper/install/admin_script.h"
#include "helper/install/helper_script.h"
#include "helper/install/install_args.h"
#include "helper/install/installed_browsers.h"
#include "helper/install/install_task.h"
#include "lib/app.h"
#include "state/publish.h"

namespace zevra {
namespace {

Failure script_missing() {
    return fail(install_error_text({InstallError::Kind::ScriptMissing, {}}));
}

// Runs a job on this worker; a job that throws delivered no result.
template <class Job>
std::optional<InstallOutcome> run_job(Job job) {
    // Any exception becomes nullopt, which `finish` reports with the unfinished text.
    try {
        return job();
    } catch (...) {
        return std::nullopt;
    }
}

// Ends the job and, on success, stores which account the helper now follows.
Result<void> finish(App& app, const std::optional<InstallOutcome>& outcome,
                    const char* unfinished_text,
                    const std::optional<std::string>& helper_email) {
    // Settings are saved only on success. For a removal, the stored helper email becomes empty.
    if (outcome && outcome->ok()) {
        auto locked = app.state->lock();
        locked->settings.helper_email = helper_email;
        save_settings(locked->data_dir, locked->settings);
    }
    // Runs on every path, so busy is cleared even when the job threw or failed.
    finish_helper_job(app);
    if (!outcome) return fail(unfinished_text);
    if (!outcome->ok()) return fail(install_error_text(outcome->error()));
    return {};
}

}  // namespace

void mark_helper_busy(App& app) {
    app.state->lock()->helper_busy = true;
    publish_state(app);
}

void finish_helper_job(App& app) {
    {
        auto locked = app.state->lock();
        locked->helper_busy = false;
        // `knock_now` is set under the lock before `helper_wake` is signalled, so whoever wakes on
        // the signal already sees the request.
        locked->knock_now = true;
    }
    app.state->helper_wake.signal();
    publish_state(app);
}

Result<void> helper_install(App& app) {
    InstallJob job;
    std::optional<std::string> token, email;
    {
        // Copies what the job needs so the lock is not held while the installer runs.
        auto locked = app.state->lock();
        token = locked->token;
        job.api_base = locked->api_base;
        job.data_dir = locked->data_dir;
        email = locked->settings.email;
    }
    // The token and server checks come before the busy mark, so a refusal here never shows the
    // helper as busy.
    if (!token) return fail("Sign in first.");
    job.token = std::move(*token);
    if (!is_fit_server(helper_server_text(job.api_base))) {
        return fail(install_error_text({InstallError::Kind::BadServer, {}}));
    }
    const auto script = find_installer(app.shell(), job.data_dir);
    if (!script) return script_missing();
    job.script = *script;

    mark_helper_busy(app);
    const auto outcome = run_job([&] { return install_task(std::move(job)); });
    return finish(app, outcome, "The installer did not finish.", email);
}

Result<void> helper_remove(App& app) {
    const auto script = find_helper_script(app.shell(), "uninstall.sh");
    if (!script) return script_missing();

    mark_helper_busy(app);
    const auto outcome = run_job([&] { return remove_task(*script); });
    return finish(app, outcome, "The uninstaller did not finish.", std::nullopt);
}

Result<std::string> helper_command(App& app, const std::string& action) {
    if (action == "remove") {
        const auto script = find_helper_script(app.shell(), "uninstall.sh");
        if (!script) return script_missing();
        return shell_quote(*script, {});
    }
    // Unlike the install path, the lock stays held while the installer is located and its
    // arguments are built.
    auto locked = app.state->lock();
    const auto script = find_installer(app.shell(), locked->data_dir);
    if (!script) return script_missing();
    return shell_quote(*script, install_args(locked->api_base, helper_token_path(locked->data_dir),
                                             installed_browsers()));
}

}  // namespace zevra
