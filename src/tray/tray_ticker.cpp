/*
 * Runs an endless loop that sleeps one second and then refreshes the menu bar while a focus
 * session is stored, so the clock in the title advances.
 */
#include "tray/tray_ticker.h"

#include <chrono>
#include <memory>
#include <thread>

#include "lib/app.h"
#include "tray/refresh_tray.h"

namespace zevra {

void tray_tick(App& app) {
    const std::shared_ptr<AppState> state = app.state;
    // The AppState lock is released at the end of this statement, before refresh_tray takes it
    // again.
    const bool has_session = state->lock()->session.has_value();
    if (has_session) refresh_tray(app);
}

void tray_ticker(App& app) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        tray_tick(app);
    }
}

}  // namespace zevra
