/*
 * Keeps the helper's fields in AppState current. Each pass takes and clears the knock request
 * under the lock, knocks without holding the lock, then stores the judged result and publishes.
 * wait pauses for up to five seconds unless helper_wake is signalled.
 */
#include "lib/watch_helper.h"

#include <utility>

#include "helper/knock/health.h"
#include "lib/app.h"
#include "lib/config.h"
#include "state/publish.h"

namespace zevra {
namespace {

constexpr std::chrono::seconds pause_between_passes{5};

}  // namespace

HelperWatcher::HelperWatcher(App& app, KnockFunction knock)
    : app_(app), state_(*app.state), knock_(std::move(knock)) {}

void HelperWatcher::pass() {
    std::optional<Instant> last;
    bool force = false;
    {
        auto data = state_.lock();
        // The request is cleared before the knock, so a knock that throws still uses it up.
        force = std::exchange(data->knock_now, false);
        last = data->last_knock;
    }

    std::optional<KnockReport> report;
    try {
        report = knock_(last, force);
    } catch (...) {
        // A knock that broke down changes nothing; the view is still published.
    }

    if (report) {
        auto data = state_.lock();
        // last_knock moves only when a knock really went out, so a pass that skipped knocking
        // keeps the earlier time.
        if (report->knocked) data->last_knock = report->now;
        HelperView health =
            judge_helper(*report, expected_server(data->token, data->api_base), service_site_domain());
        data->helper_issues = std::move(health.issues);
        data->helper_notes = std::move(health.notes);
        data->helper_locked = std::move(health.locked);
        data->helper_version = std::move(health.version);
        data->helper_action = health.action;
        data->helper_state = health.state;
    }
    publish_state(app_);
}

void HelperWatcher::wait() { state_.helper_wake.wait_for(pause_between_passes); }

void watch_helper(App& app) {
    HelperWatcher watcher(app);
    for (;;) {
        watcher.pass();
        watcher.wait();
    }
}

}  // namespace zevra
