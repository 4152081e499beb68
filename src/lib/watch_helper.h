#pragma once
// The helper watcher: keeps the helper's part of the view current, one knock
// every 5 seconds or at once after `helper_wake`.

#include <chrono>
#include <functional>
#include <optional>

#include "helper/knock/knock.h"

namespace zevra {

struct App;
class AppState;

// How a pass knocks; tests may stand in for the blocking knock.
using KnockFunction = std::function<KnockReport(std::optional<Instant> last, bool force)>;

class HelperWatcher {
public:
    explicit HelperWatcher(App& app, KnockFunction knock = [](std::optional<Instant> last, bool force) {
        return knock_helper(last, force);
    });

    // One knock, judged and stored in AppState, then published.
    void pass();
    // Waits 5 seconds or until `helper_wake` is signalled.
    void wait();

private:
    App& app_;
    AppState& state_;
    KnockFunction knock_;
};

// The task setup starts: passes and waits for ever.
[[noreturn]] void watch_helper(App& app);

}  // namespace zevra
