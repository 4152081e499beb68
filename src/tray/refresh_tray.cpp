#include "tray/refresh_tray.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/app.h"
#include "tray/tray_state.h"
#include "tray/tray_texts.h"

namespace zevra {
namespace {

// Notes `text` as sent and returns it, unless it was the text sent last.
std::optional<std::string> note_if_changed(std::string& sent, const std::string& text) {
    if (text == sent) return std::nullopt;
    sent = text;
    return text;
}

}  // namespace

void refresh_tray(App& app) {
    const std::shared_ptr<TrayState> tray = app.tray;
    if (!tray) return;

    auto locked = app.state->lock();
    const TrayTexts texts =
        tray_texts(*locked, corrected_now(instant_now(), locked->clock_offset_ms));
    locked.unlock();

    // The changes are queued to the main thread while the cache lock is held,
    // so they reach the menu bar in the order their texts were cached; all of
    // one refresh go in one piece of work, so the main thread wakes once.
    std::lock_guard cache(tray->cache_mutex);
    auto title = note_if_changed(tray->sent.title, texts.title);
    auto session_line = note_if_changed(tray->sent.session_line, texts.session_line);
    auto link_line = note_if_changed(tray->sent.link_line, texts.link_line);
    if (!title && !session_line && !link_line) return;
    app.shell().run_on_main([tray, title = std::move(title), session_line = std::move(session_line),
                             link_line = std::move(link_line)] {
        if (title) tray->item->set_title(*title);
        if (session_line) tray->item->set_item_text("session", *session_line);
        if (link_line) tray->item->set_item_text("link", *link_line);
    });
}

}  // namespace zevra
