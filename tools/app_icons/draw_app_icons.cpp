// Draws the app mark as the installed app icons: one PNG per size.
// Use: zevra_draw_app_icons OUTPUT_DIR SIZE...; writes OUTPUT_DIR/SIZE.png.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/window_icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "use: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        GdkPixbuf* icon = zevra::draw_app_mark(size);
        const std::string file = std::string(argv[1]) + "/" + argv[i] + ".png";
        GError* error = nullptr;
        const bool saved = gdk_pixbuf_save(icon, file.c_str(), "png", &error, nullptr);
        g_object_unref(icon);
        if (!saved) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error->message);
            g_error_free(error);
            return 1;
        }
    }
    return 0;
}
