/*
 * Lays the minimize and close buttons over the two ends of the page's drag strip, following GTK's
 * gtk-decoration-layout setting. The layout string is parsed into a start list and an end list.
 * WindowButtons owns one overlay box per end and refills both whenever the setting changes,
 * through a notify handler that the destructor disconnects. Each refill destroys the old buttons
 * and builds new ones that share one CSS provider.
 */
#include "linux/window_buttons.h"

#include <algorithm>
#include <optional>

namespace zevra {
namespace {

// The page keeps a strip this high free at its top; the buttons sit in it.
constexpr int drag_strip_height = 36;
constexpr int edge_margin = 6;
constexpr int button_spacing = 6;
// Small round buttons around their 16-px symbols, in the theme's colours.
constexpr const char* button_style =
    "button.titlebutton { min-width: 24px; min-height: 24px; padding: 0; margin: 0; }";

// Splits the string on commas and keeps "minimize" and "close" once each, in the place each first
// appears. Names must match exactly, so unknown, empty or padded names are dropped. For example,
// "close,maximize,minimize,close" gives [close, minimize].
std::vector<WindowButton> buttons_named(std::string_view names) {
    std::vector<WindowButton> buttons;
    while (!names.empty()) {
        const auto comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        // After the last name the rest is empty, which ends the loop; a trailing comma also leaves
        // an empty rest.
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        std::optional<WindowButton> button;
        if (name == "minimize") button = WindowButton::minimize;
        if (name == "close") button = WindowButton::close;
        if (button && std::find(buttons.begin(), buttons.end(), *button) == buttons.end()) {
            buttons.push_back(*button);
        }
    }
    return buttons;
}

GtkWidget* make_button(WindowButton kind, GtkWindow* window, GtkStyleProvider* look) {
    const bool close = kind == WindowButton::close;
    GtkWidget* button = gtk_button_new_from_icon_name(
        close ? "window-close-symbolic" : "window-minimize-symbolic", GTK_ICON_SIZE_MENU);
    // Like a title bar's buttons they never take the keyboard focus from the page.
    gtk_widget_set_can_focus(button, FALSE);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    GtkStyleContext* style = gtk_widget_get_style_context(button);
    // Application priority lets the button_style sizes win over the theme's own button rules.
    gtk_style_context_add_provider(style, look, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    for (const char* style_class : {"titlebutton", close ? "close" : "minimize", "flat", "circular"}) {
        gtk_style_context_add_class(style, style_class);
    }
    atk_object_set_name(gtk_widget_get_accessible(button), close ? "Close" : "Minimize");
    // Closing asks the window to close, which only hides it.
    g_signal_connect_swapped(button, "clicked",
                             G_CALLBACK(close ? gtk_window_close : gtk_window_iconify), window);
    gtk_widget_show(button);
    return button;
}

GtkWidget* make_end(GtkOverlay* overlay, GtkAlign side) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, button_spacing);
    gtk_widget_set_halign(box, side);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    // The box is as tall as the drag strip, so the buttons, centred inside it, sit in the middle
    // of the strip.
    gtk_widget_set_size_request(box, -1, drag_strip_height);
    gtk_widget_set_margin_start(box, edge_margin);
    gtk_widget_set_margin_end(box, edge_margin);
    gtk_overlay_add_overlay(overlay, box);
    // Presses beside the buttons reach the page's drag strip underneath.
    gtk_overlay_set_overlay_pass_through(overlay, box, TRUE);
    return box;
}

void fill(GtkWidget* box, const std::vector<WindowButton>& buttons, GtkWindow* window,
          GtkStyleProvider* look) {
    // The old buttons are destroyed before the new ones are added, so a layout change never leaves
    // duplicates.
    GList* old = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = old; child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(old);
    for (WindowButton button : buttons) {
        gtk_container_add(GTK_CONTAINER(box), make_button(button, window, look));
    }
    // An empty end is hidden so that it covers nothing over the strip.
    gtk_widget_set_visible(box, !buttons.empty());
}

}  // namespace

WindowButtonLayout window_button_layout(std::string_view decoration_layout) {
    const auto colon = decoration_layout.find(':');
    // With no colon every name counts as start, e.g. "close,minimize" gives start [close,
    // minimize] and end []. "menu:minimize,maximize,close" gives start [] and end [minimize,
    // close].
    if (colon == std::string_view::npos) return {buttons_named(decoration_layout), {}};
    return {buttons_named(decoration_layout.substr(0, colon)),
            buttons_named(decoration_layout.substr(colon + 1))};
}

WindowButtons::WindowButtons(GtkWindow* window, GtkOverlay* overlay)
    : window_(window),
      start_(make_end(overlay, GTK_ALIGN_START)),
      end_(make_end(overlay, GTK_ALIGN_END)),
      settings_(gtk_widget_get_settings(GTK_WIDGET(window))),
      look_(gtk_css_provider_new()) {
    // The CSS is loaded before arrange runs, since every button made there receives this provider.
    gtk_css_provider_load_from_data(look_, button_style, -1, nullptr);
    // this is passed as the handler's user data, and the destructor disconnects the handler, so it
    // never runs on a destroyed object.
    layout_handler_ = g_signal_connect(settings_, "notify::gtk-decoration-layout",
                                       G_CALLBACK(&WindowButtons::on_layout_changed), this);
    arrange();
}

WindowButtons::~WindowButtons() {
    g_signal_handler_disconnect(settings_, layout_handler_);
    g_object_unref(look_);
}

void WindowButtons::on_layout_changed(GtkSettings*, GParamSpec*, gpointer self) {
    static_cast<WindowButtons*>(self)->arrange();
}

void WindowButtons::arrange() {
    gchar* layout = nullptr;
    // g_object_get returns a fresh copy, freed below. An unset layout reads as empty, which shows
    // no buttons.
    g_object_get(settings_, "gtk-decoration-layout", &layout, nullptr);
    const WindowButtonLayout buttons = window_button_layout(layout ? layout : "");
    g_free(layout);
    fill(start_, buttons.start, window_, GTK_STYLE_PROVIDER(look_));
    fill(end_, buttons.end, window_, GTK_STYLE_PROVIDER(look_));
}

}  // namespace zevra
