#pragma once
// The window's own minimize and close buttons, small native buttons laid over
// the ends of the page's drag strip where the desktop's button layout
// (`gtk-decoration-layout`) puts them, since the window has no title bar of
// its own. Main thread only.

#include <gtk/gtk.h>

#include <string_view>
#include <vector>

namespace zevra {

enum class WindowButton { minimize, close };

// The buttons at the start (left) and the end (right) of the strip.
struct WindowButtonLayout {
    std::vector<WindowButton> start;
    std::vector<WindowButton> end;
    bool operator==(const WindowButtonLayout&) const = default;
};

// Reads a GTK decoration layout such as "menu:minimize,maximize,close": the
// names before the colon go to the start, those after it to the end. Only
// minimize and close are kept: the window cannot be maximized, and the page
// draws its own title.
WindowButtonLayout window_button_layout(std::string_view decoration_layout);

class WindowButtons {
public:
    // Lays the buttons of `window` over the top of `overlay`, whose content
    // is the page, and keeps them arranged as the desktop's layout changes.
    WindowButtons(GtkWindow* window, GtkOverlay* overlay);
    ~WindowButtons();
    WindowButtons(const WindowButtons&) = delete;
    WindowButtons& operator=(const WindowButtons&) = delete;

private:
    static void on_layout_changed(GtkSettings*, GParamSpec*, gpointer self);
    void arrange();

    GtkWindow* window_;
    GtkWidget* start_;
    GtkWidget* end_;
    GtkSettings* settings_;
    GtkCssProvider* look_;
    gulong layout_handler_ = 0;
};

}  // namespace zevra
