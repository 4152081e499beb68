#include "linux/xdg_url_opener.h"

#include <glib.h>

#include "linux/own_environment.h"

namespace zevra {

void XdgUrlOpener::open(const std::string& url) {
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through an
    // intermediate child, so no zombie is left behind.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    gchar** environment = environment_for_children();
    g_spawn_async(nullptr, argv, environment,
                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN),
                  nullptr, nullptr, nullptr, nullptr);
    g_strfreev(environment);
}

}  // namespace zevra
