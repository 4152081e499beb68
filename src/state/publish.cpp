#include "state/publish.h"

#include <mutex>
#include <string>

#include "lib/app.h"
#include "tray/refresh_tray.h"

namespace zevra {
namespace {

// Runs on the main thread: sends the newest stored view unless the page has
// it already. Publishers on any thread leave their view and ask for this, so
// whatever order the requests run in, the page never goes back to an older
// view and ends on the newest.
void deliver_newest_state(App& app) {
    auto& delivery = app.state_delivery;
    std::unique_lock lock(delivery.mutex);
    if (delivery.delivered_serial == delivery.newest_serial) return;
    delivery.delivered_serial = delivery.newest_serial;
    const std::string payload = delivery.newest_payload;
    lock.unlock();
    app.shell().emit("state", payload);
}

}  // namespace

void publish_state(App& app) {
    auto locked = app.state->lock();
    StateView view = build_state_view(*locked);
    const bool changed = !locked->last_view || !(*locked->last_view == view);
    std::uint64_t serial = 0;
    if (changed) {
        locked->last_view = view;
        serial = ++locked->last_view_serial;
    }
    locked.unlock();

    if (changed) {
        std::string payload;
        write_state_view(view, payload);
        {
            // Two publishers may get here in either order once they have left
            // the AppState lock; only the newer view is kept. This lock is never
            // held together with AppState's.
            std::lock_guard storing(app.state_delivery.mutex);
            if (serial > app.state_delivery.newest_serial) {
                app.state_delivery.newest_serial = serial;
                app.state_delivery.newest_payload = std::move(payload);
            }
        }
        app.shell().run_on_main([&app] { deliver_newest_state(app); });
    }
    refresh_tray(app);
}

}  // namespace zevra
