#pragma once
// What every command, handler and background task reaches: the platform and
// the states the shell manages for the app (each handed over once by setup).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lib/runtime.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "state/flow_slot.h"

namespace zevra {

struct TrayState;

struct App {
    explicit App(Platform platform) : platform(platform) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Platform platform;
    std::shared_ptr<AppState> state;  // from setup on
    FlowSlot flow;
    std::shared_ptr<TrayState> tray;  // once the menu bar is built

    Shell& shell() { return platform.shell; }

    // Starts the app's endless background tasks (the loops setup starts).
    std::function<void(std::function<void()>)> start_background_task = spawn_for_process_life;

    // The newest `state` payload on its way to the page (publish.cpp).
    struct StateDelivery {
        std::mutex mutex;
        std::string newest_payload;
        std::uint64_t newest_serial = 0;
        std::uint64_t delivered_serial = 0;
    } state_delivery;

    // The command tasks. Last, so it is the first to go: the app waits for
    // every task still running while all the rest is still there.
    TaskRuntime tasks;
};

}  // namespace zevra
