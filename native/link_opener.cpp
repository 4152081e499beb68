#include "link_opener.h"

#include <atomic>
#include <memory>

#include <gio/gio.h>

namespace zevra::native {
namespace {

std::atomic<LinkOpener> link_opener{nullptr};

// Starts xdg-open with the link as its one argument and does not wait; GLib
// reaps the child. A failure to start is ignored.
void spawn_xdg_open(const char* url) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url), nullptr};
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                  nullptr);
}

gboolean open_on_main(gpointer data) {
    const auto* url = static_cast<const char*>(data);
    if (const LinkOpener opener = link_opener.load()) {
        opener(url);
    } else {
        spawn_xdg_open(url);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void set_link_opener(LinkOpener opener) { link_opener.store(opener); }

bool is_web_link(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const std::unique_ptr<gchar, decltype(&g_free)> scheme(
        g_ascii_strdown(g_uri_get_scheme(uri), -1), g_free);
    g_uri_unref(uri);
    return g_strcmp0(scheme.get(), "https") == 0 || g_strcmp0(scheme.get(), "http") == 0;
}

void open_notification_link(const std::string& url) {
    if (!is_web_link(url)) return;
    // The main thread runs the default context (the GTK loop).
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, open_on_main, g_strdup(url.c_str()),
                               g_free);
}

}  // namespace zevra::native
