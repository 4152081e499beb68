#include "state/publish.h"

#include <mutex>
#include <string>

#include "lib/app.h"
#include "tray/refresh_tray.h"

namespace zevra {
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
        // Two publishers may get here in either order once they have left the
        // AppState lock; a view older than one already emitted is dropped, so
        // the page always ends on the newest view. This lock is never held
        // together with AppState's.
        std::lock_guard emitting(app.emit_order.mutex);
        if (serial > app.emit_order.emitted_serial) {
            app.emit_order.emitted_serial = serial;
            app.shell().emit("state", payload);
        }
    }
    refresh_tray(app);
}

}  // namespace zevra
