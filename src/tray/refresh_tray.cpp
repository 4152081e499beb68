#include "tray/refresh_tray.h"

#include <memory>
#include <mutex>

#include "lib/app.h"
#include "tray/tray_state.h"
#include "tray/tray_texts.h"

namespace zevra {

void refresh_tray(App& app) {
    const std::shared_ptr<TrayState> tray = app.tray;
    if (!tray) return;

    auto locked = app.state->lock();
    const TrayTexts texts = tray_texts(*locked, corrected_now(instant_now(), locked->clock_offset_ms));
    locked.unlock();

    // The changes are queued to the main thread while the cache lock is held,
    // so they reach the menu bar in the order their texts were cached.
    std::lock_guard cache(tray->cache_mutex);
    TrayTexts& sent = tray->sent;
    if (texts.title != sent.title) {
        sent.title = texts.title;
        app.shell().run_on_main([tray, title = texts.title] { tray->item->set_title(title); });
    }
    if (texts.session_line != sent.session_line) {
        sent.session_line = texts.session_line;
        app.shell().run_on_main([tray, line = texts.session_line] {
            tray->item->set_item_text("session", line);
        });
    }
    if (texts.link_line != sent.link_line) {
        sent.link_line = texts.link_line;
        app.shell().run_on_main([tray, line = texts.link_line] {
            tray->item->set_item_text("link", line);
        });
    }
}

}  // namespace zevra
