#pragma once
// The menu-bar status item: an icon, a title beside it and a menu.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"

namespace zevra {

struct MenuEntry {
    std::string id;  // empty for a separator
    std::string text;
    bool enabled = true;
    bool is_separator() const { return id.empty(); }
};

struct MenuBarSpec {
    std::string id;
    std::string tooltip;
    std::span<const unsigned char> icon_png;
    std::vector<MenuEntry> entries;
    std::function<void(const std::string& item_id)> on_click;
};

class MenuBarItem {
public:
    virtual ~MenuBarItem() = default;
    // Called on the main thread. An empty title removes the text.
    virtual void set_title(const std::string& title) = 0;
    virtual void set_item_text(const std::string& item_id, const std::string& text) = 0;
    // Takes the item off the menu bar for good, as the app quits; called on
    // the main thread, also once its event loop has ended.
    virtual void withdraw() = 0;
};

class MenuBar {
public:
    virtual ~MenuBar() = default;
    // Builds the item and its menu on the main thread; the failure names what
    // could not be made.
    virtual Result<std::unique_ptr<MenuBarItem>> build(const MenuBarSpec& spec) = 0;
};

}  // namespace zevra
