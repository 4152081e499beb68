#pragma once
// The page's text caret blinks the way GTK's own text fields do: for the
// desktop's blink timeout after the last key press or click, then it stays
// shown. WebKitGTK itself blinks a focused field's caret for as long as the
// field has the focus, and every blink redraws the page and runs WebKit's
// frame clock for a third of a second, so an idle window on the sign-in
// screen would wake the app over a hundred times a second. Where the desktop
// turns blinking off, the caret is shown steadily from the start (WebKit
// would otherwise redraw the caret without pause). Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

namespace zevra {

class CaretBlink {
public:
    CaretBlink(GtkWindow* window, WebKitWebView* view);
    ~CaretBlink();
    CaretBlink(const CaretBlink&) = delete;
    CaretBlink& operator=(const CaretBlink&) = delete;

private:
    static gboolean on_input(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_settle(gpointer self);
    static gboolean on_refocus(gpointer self);
    void blink();
    void settle();

    GtkWindow* window_;
    WebKitWebView* view_;
    GtkSettings* settings_;
    // The desktop's blink cycle (none: it turns blinking off), and after
    // how long without input the caret stops blinking (none: never).
    std::optional<int> cycle_ms_;
    std::optional<int> settle_after_s_;
    guint settle_timer_ = 0;
    guint refocus_timer_ = 0;
    bool blinking_ = false;
};

}  // namespace zevra
