#include "linux/caret_blink.h"

#include <algorithm>
#include <climits>

namespace zevra {
namespace {

// A blink cycle so long that the caret, restarted shown, stays shown.
constexpr int steady_cycle_ms = INT_MAX;

// WebKit takes a new blink cycle only at the caret's next blink, which
// could leave a settling caret hidden for good. A caret starts over, shown,
// when its page regains the focus, so the view is told it lost the focus and
// then, once WebKit passed that on, that it has it again. The page's focused
// field, text and selection stay as they are.
constexpr guint refocus_delay_ms = 50;

void send_focus_change(GtkWidget* view, bool in) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.in = in;
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    gtk_widget_send_focus_change(view, event);
    gdk_event_free(event);
}

std::optional<int> desktop_blink_cycle_ms(GtkSettings* settings) {
    gboolean blinks = TRUE;
    gint cycle_ms = 1200;
    g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-time", &cycle_ms, nullptr);
    if (!blinks || cycle_ms <= 0) return std::nullopt;
    return cycle_ms;
}

std::optional<int> desktop_blink_timeout_s(GtkSettings* settings) {
    gint timeout_s = 10;
    g_object_get(settings, "gtk-cursor-blink-timeout", &timeout_s, nullptr);
    // GTK reads the largest timeout as "never stop blinking".
    if (timeout_s == INT_MAX) return std::nullopt;
    return std::max(timeout_s, 1);
}

void set_caret_cycle(GtkSettings* settings, int cycle_ms) {
    // WebKit is always told the caret blinks: with blinking off it would
    // redraw the caret without pause, so "off" is a cycle too long to end.
    g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", cycle_ms, nullptr);
}

}  // namespace

CaretBlink::CaretBlink(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      view_(view),
      settings_(gtk_widget_get_settings(GTK_WIDGET(window))),
      cycle_ms_(desktop_blink_cycle_ms(settings_)),
      settle_after_s_(desktop_blink_timeout_s(settings_)) {
    if (!cycle_ms_) {
        set_caret_cycle(settings_, steady_cycle_ms);
        return;
    }
    // Seen before the page gets them (key presses reach the window first,
    // clicks the view), so the caret they move already blinks again.
    for (const char* signal : {"key-press-event", "focus-in-event"}) {
        g_signal_connect(window_, signal, G_CALLBACK(&CaretBlink::on_input), this);
    }
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&CaretBlink::on_input), this);
    blink();
}

CaretBlink::~CaretBlink() {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    if (settle_timer_) g_source_remove(settle_timer_);
    if (refocus_timer_) g_source_remove(refocus_timer_);
}

gboolean CaretBlink::on_input(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<CaretBlink*>(self)->blink();
    return FALSE;
}

gboolean CaretBlink::on_settle(gpointer self) {
    auto& caret = *static_cast<CaretBlink*>(self);
    caret.settle_timer_ = 0;
    caret.settle();
    return G_SOURCE_REMOVE;
}

void CaretBlink::blink() {
    // The input that calls this moves the caret, which starts it over with
    // the cycle it finds: no restart needed.
    if (!blinking_) set_caret_cycle(settings_, *cycle_ms_);
    blinking_ = true;
    if (!settle_after_s_) return;
    if (settle_timer_) g_source_remove(settle_timer_);
    settle_timer_ = g_timeout_add_seconds(*settle_after_s_, &CaretBlink::on_settle, this);
}

void CaretBlink::settle() {
    blinking_ = false;
    set_caret_cycle(settings_, steady_cycle_ms);
    GtkWidget* view = GTK_WIDGET(view_);
    if (!gtk_widget_has_focus(view) || !gtk_window_is_active(window_)) return;
    send_focus_change(view, false);
    refocus_timer_ = g_timeout_add(refocus_delay_ms, &CaretBlink::on_refocus, this);
}

gboolean CaretBlink::on_refocus(gpointer self) {
    auto& caret = *static_cast<CaretBlink*>(self);
    caret.refocus_timer_ = 0;
    // Unless the focus went elsewhere meanwhile, which GTK then passes on.
    if (gtk_window_is_active(caret.window_) &&
        gtk_window_get_focus(caret.window_) == GTK_WIDGET(caret.view_)) {
        send_focus_change(GTK_WIDGET(caret.view_), true);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace zevra
