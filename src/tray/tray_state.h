#pragma once
// What the app keeps of its menu bar once it is built: the item and the texts
// last sent to it.

#include <memory>
#include <mutex>
#include <utility>

#include "platform/menu_bar.h"
#include "tray/tray_texts.h"

namespace zevra {

struct TrayState {
    explicit TrayState(std::unique_ptr<MenuBarItem> built) : item(std::move(built)) {}

    // Touched on the main thread only.
    const std::unique_ptr<MenuBarItem> item;

    std::mutex cache_mutex;
    TrayTexts sent;  // guarded by cache_mutex; all empty at start
};

}  // namespace zevra
