#include "tray/refresh_tray.h"

#include <memory>
#include <mutex>

#include "lib/app.h"
#include "tray/tray_state.h"
#include "tray/tray_texts.h"

namespace zevra {
namespace {

// Notes `text` as sent and has the main thread apply it, unless it was the
// text sent last.
template <class Apply>
void send_if_changed(Shell& shell, std::string& sent, const std::string& text, Apply apply) {
    if (text == sent) return;
    sent = text;
    shell.run_on_main([apply, text] { apply(text); });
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
    // so they reach the menu bar in the order their texts were cached.
    std::lock_guard cache(tray->cache_mutex);
    Shell& shell = app.shell();
    send_if_changed(shell, tray->sent.title, texts.title,
                    [tray](const std::string& title) { tray->item->set_title(title); });
    send_if_changed(
        shell, tray->sent.session_line, texts.session_line,
        [tray](const std::string& line) { tray->item->set_item_text("session", line); });
    send_if_changed(shell, tray->sent.link_line, texts.link_line,
                    [tray](const std::string& line) { tray->item->set_item_text("link", line); });
}

}  // namespace zevra
