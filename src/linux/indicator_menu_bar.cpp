/*
 * Builds the panel's status item from a spec. The app's PNG icon is decoded, recoloured twice and
 * written as two files, and a GTK menu is made from the spec's entries; both are then handed to an
 * Ayatana indicator. The resulting IndicatorItem owns the menu and the indicator. It swaps between
 * the two icon files whenever the desktop appearance reports a new colour scheme, and it retitles
 * the item or relabels entries by id. All menu items share one click handler; each item's signal
 * data carries its own id and is freed with the signal connection.
 */
#include "linux/indicator_menu_bar.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "lib/config.h"
#include "linux/tray_icon_ink.h"

namespace zevra {
namespace {

using ClickHandler = std::function<void(const std::string& item_id)>;

// What the "activate" handler of one menu item needs; freed with the item.
struct ItemClick {
    // Shared by every item of one menu, so the spec's callback is copied once and lives as long as
    // any item that can still fire.
    std::shared_ptr<const ClickHandler> handler;
    std::string id;
};

// Forwards an item's activation with its id. An empty std::function is skipped, so a spec without
// on_click leaves the items clickable but inert.
void on_item_activate(GtkMenuItem*, gpointer data) {
    const auto* click = static_cast<const ItemClick*>(data);
    if (*click->handler) (*click->handler)(click->id);
}

// Destroy notify for the signal's data: it runs when the handler is disconnected, at the latest
// when the item widget is finalized.
void free_item_click(gpointer data, GClosure*) { delete static_cast<ItemClick*>(data); }

// Takes ownership of `error`: the message is copied and the error freed, so callers must not use
// it afterwards. A null error gives a fixed text.
std::string error_text(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Decodes a PNG held in memory.
Result<GdkPixbuf*> decode_png(std::span<const unsigned char> png) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader) return fail("the menu-bar icon image could not be decoded: " + error_text(error));
    const bool decoded = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
                         gdk_pixbuf_loader_close(loader, &error);
    // The loader owns the pixbuf it returns, so a reference is taken here to keep the image alive
    // past the loader; the caller must unref it.
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    // When the write failed, the && skipped the close, so it is done here with its error
    // discarded; `error` keeps the first failure.
    if (!decoded) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    // A loader that closed without an image reaches here with `error` possibly null, which
    // error_text reports as an unknown error.
    if (!pixbuf) return fail("the menu-bar icon image could not be decoded: " + error_text(error));
    return pixbuf;
}

// The icon in both inks, as files in the app's folder in the per-user runtime
// folder (cleared at logout). The indicator gets a file's absolute path and
// no icon theme path. Each launch rewrites the same files, so nothing piles
// up even though the process ends without clean-up.
struct IconFiles {
    std::filesystem::path light;
    std::filesystem::path dark;
    // Any ink other than light selects the dark file.
    const std::filesystem::path& in(TrayInk ink) const {
        return ink == TrayInk::light ? light : dark;
    }
};

// Writes `icon`, recoloured for `ink`, as a PNG at `file`, replacing any file already there. The
// inked copy is released whether or not the save succeeds.
Result<void> save_inked(GdkPixbuf* icon, TrayInk ink, const std::filesystem::path& file) {
    GdkPixbuf* inked = inked_icon(icon, ink);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(inked, file.c_str(), "png", &error, nullptr);
    g_object_unref(inked);
    if (!saved) return fail("the menu-bar icon could not be made: " + error_text(error));
    return {};
}

Result<IconFiles> write_icon_files(GdkPixbuf* icon) {
    const std::filesystem::path folder =
        std::filesystem::path(g_get_user_runtime_dir()) / bundle_id;
    // The folder and its parents are created owner-only (0700). On failure errno is read at once,
    // before another call can change it.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return fail("the menu-bar icon could not be made: " + std::string(g_strerror(errno)));
    }
    IconFiles files{folder / "zevra-tray-light.png", folder / "zevra-tray-dark.png"};
    // Light is written first. A failure stops the loop before the dark file, leaving whatever an
    // earlier launch wrote there.
    for (const TrayInk ink : {TrayInk::light, TrayInk::dark}) {
        if (auto saved = save_inked(icon, ink, files.in(ink)); !saved) return fail(saved.error());
    }
    return files;
}

class IndicatorItem : public MenuBarItem {
public:
    IndicatorItem(GtkWidget* menu, std::map<std::string, GtkWidget*> items,
                  AppIndicator* indicator, IconFiles icons, std::string tooltip,
                  DesktopAppearance& appearance)
        : menu_(menu),
          items_(std::move(items)),
          indicator_(indicator),
          icons_(std::move(icons)),
          tooltip_(std::move(tooltip)),
          appearance_(appearance),
          listener_(appearance.add_color_scheme_listener([this] { show_icon(); })) {
        // The listener fires only on a change, so the icon for the current scheme is set once
        // here. Every member the listener reads is declared before listener_, so each is already
        // initialized when the listener is registered.
        show_icon();
    }

    // Not copyable: the listener captures `this` and the destructor releases raw objects, so a
    // copy would release them twice.
    IndicatorItem(const IndicatorItem&) = delete;
    IndicatorItem& operator=(const IndicatorItem&) = delete;

    ~IndicatorItem() override {
        // The listener goes first, so no scheme change reaches show_icon on a released indicator.
        // The menu is then destroyed and its sunk reference dropped, which frees the item widgets
        // and with them each ItemClick.
        appearance_.remove_color_scheme_listener(listener_);
        g_object_unref(indicator_);
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }

    void set_title(const std::string& title) override {
        // Sets the text shown beside the icon; the null guide leaves no width hint for the label.
        app_indicator_set_label(indicator_, title.c_str(), nullptr);
    }

    void set_item_text(const std::string& item_id, const std::string& text) override {
        // Unknown ids are ignored, and so are separators, which are never stored in items_.
        const auto item = items_.find(item_id);
        if (item == items_.end()) return;
        gtk_menu_item_set_label(GTK_MENU_ITEM(item->second), text.c_str());
    }

    void withdraw() override {
        // A passive item is one the panel no longer shows. The event loop may
        // have ended: the panel is told, and the fallback status icon
        // unmapped, before this returns.
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
        // Flushing the shared session connection sends the status change queued above. If the bus
        // cannot be reached, this step is skipped.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        gdk_display_flush(gdk_display_get_default());
    }

private:
    // The icon in the ink that stands out on the desktop's panel.
    void show_icon() {
        // The file is picked by ink for the current scheme. The tooltip goes along as the icon's
        // accessible description.
        const auto& file = icons_.in(tray_ink_for(appearance_.color_scheme()));
        app_indicator_set_icon_full(indicator_, file.c_str(), tooltip_.c_str());
    }

    GtkWidget* menu_;  // owned (sunk reference)
    std::map<std::string, GtkWidget*> items_;  // owned by the menu
    // Owned: the one reference, dropped in the destructor.
    AppIndicator* indicator_;
    const IconFiles icons_;
    const std::string tooltip_;
    DesktopAppearance& appearance_;
    // Token from add_color_scheme_listener, needed to remove the listener again.
    const int listener_;
};

}  // namespace

Result<std::unique_ptr<MenuBarItem>> IndicatorMenuBar::build(const MenuBarSpec& spec) {
    // The icon files must exist before the indicator is made, because it is given a file path. The
    // decoded image is released once writing ends, whether it succeeded or not.
    auto icon = decode_png(spec.icon_png);
    if (!icon) return fail(icon.error());
    auto icon_files = write_icon_files(*icon);
    g_object_unref(*icon);
    if (!icon_files) return fail(icon_files.error());

    GtkWidget* menu = gtk_menu_new();
    // Sinks the floating reference so the item owns the menu outright; the destructor's
    // destroy-then-unref pair depends on this.
    g_object_ref_sink(menu);
    const auto handler = std::make_shared<const ClickHandler>(spec.on_click);
    std::map<std::string, GtkWidget*> items;
    // Separators get no map entry and no handler. With duplicate ids, emplace keeps the first
    // widget, so set_item_text reaches only that one, while each item still reports its id on
    // click.
    for (const MenuEntry& entry : spec.entries) {
        GtkWidget* widget = nullptr;
        if (entry.is_separator()) {
            widget = gtk_separator_menu_item_new();
        } else {
            widget = gtk_menu_item_new_with_label(entry.text.c_str());
            gtk_widget_set_sensitive(widget, entry.enabled);
            g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate),
                                  new ItemClick{handler, entry.id}, free_item_click,
                                  GConnectFlags{});
            items.emplace(entry.id, widget);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        // GTK 3 widgets start hidden, so each item is shown explicitly.
        gtk_widget_show(widget);
    }

    // Starts with the light file; the IndicatorItem constructor switches at once to the ink for
    // the current scheme.
    AppIndicator* indicator =
        app_indicator_new(spec.id.c_str(), icon_files->light.c_str(),
                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    // The tooltip text also serves as the indicator's title.
    app_indicator_set_title(indicator, spec.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);

    // From here the item owns the menu, the indicator and the icon paths, and its destructor
    // releases them.
    return std::unique_ptr<MenuBarItem>(std::make_unique<IndicatorItem>(
        menu, std::move(items), indicator, std::move(icon_files).value(), spec.tooltip,
        appearance_));
}

}  // namespace zevra
