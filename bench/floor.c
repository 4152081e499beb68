// The floor the app is measured against: a bare GTK 3 + WebKitGTK window with
// the app's title and size, showing the same built page through a custom
// scheme with the same hardware-acceleration policy. Like the app, it shows
// its window once the page is there. No application registration, tray,
// keyring or service: a stand-in bridge answers the page's view request with
// the fixed view in VIEW_FILE (one of the app's views), so the floor draws
// the same screen as the app, and every other command with nothing.
//   zevra-bench-floor PAGE_DIR VIEW_FILE
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* page_dir;

static const char* content_type(const char* path) {
    static const struct { const char* ending; const char* type; } types[] = {
        {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".json", "application/json"},
        {".woff2", "font/woff2"},
    };
    for (size_t i = 0; i < G_N_ELEMENTS(types); ++i) {
        if (g_str_has_suffix(path, types[i].ending)) return types[i].type;
    }
    return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || strcmp(path, "/") == 0) path = "/index.html";
    char* file = g_build_filename(page_dir, path, NULL);
    gchar* data = NULL;
    gsize size = 0;
    GError* error = NULL;
    if (strstr(path, "..") || !g_file_get_contents(file, &data, &size, &error)) {
        if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_free(file);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(data, (gssize)size, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, content_type(path));
    g_object_unref(stream);
    g_free(file);
}

static gboolean quit(GtkWidget* window, GdkEvent* event, gpointer unused) {
    (void)window, (void)event, (void)unused;
    gtk_main_quit();
    return TRUE;
}

static void show_when_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
    (void)view;
    if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
}

// The page's bridge, answering `get_state` with `view` (JSON text).
static WebKitUserScript* stand_in_bridge(const char* view) {
    char* source = g_strdup_printf(
        "window.__ZEVRA_BRIDGE__ = Object.freeze({"
        "  invoke: (name) => Promise.resolve(name === 'get_state' ? %s : null),"
        "  listen: () => () => {},"
        "});",
        view);
    WebKitUserScript* script = webkit_user_script_new(
        source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        NULL, NULL);
    g_free(source);
    return script;
}

int main(int argc, char** argv) {
    gchar* view_json = NULL;
    if (argc != 3 || !g_file_get_contents(argv[2], &view_json, NULL, NULL)) {
        g_printerr("usage: zevra-bench-floor PAGE_DIR VIEW_FILE\n");
        return 2;
    }
    page_dir = argv[1];
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "zevra", serve, NULL, NULL);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(content, stand_in_bridge(view_json));
    WebKitWebView* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Zevra");
    gtk_widget_set_size_request(GTK_WIDGET(view), 380, 700);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "delete-event", G_CALLBACK(quit), NULL);
    gtk_widget_show(GTK_WIDGET(view));
    g_signal_connect(view, "load-changed", G_CALLBACK(show_when_loaded), window);
    webkit_web_view_load_uri(view, "zevra://app/index.html");
    gtk_main();
    return 0;
}
