#include "linux/gtk_shell.h"

#include "linux/window_icon.h"
#include "linux/xdg_paths.h"

namespace zevra {
namespace {

// The page is the window's face up to its edges: square corners, and where
// the desktop draws no shadows, no frame around it either.
constexpr const char* window_frame_style =
    "decoration { border-radius: 0; }"
    ".solid-csd decoration { padding: 0; border-width: 0; box-shadow: none; }";

void style_window_frame(GtkWindow* window) {
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, window_frame_style, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
}

gboolean run_work(gpointer work) {
    (*static_cast<std::function<void()>*>(work))();
    return G_SOURCE_REMOVE;
}

void drop_work(gpointer work) { delete static_cast<std::function<void()>*>(work); }

}  // namespace

GtkShell::GtkShell(const ShellConfig& config, bool automation, DesktopAppearance& appearance)
    : config_(config),
      automation_(automation),
      main_thread_(std::this_thread::get_id()),
      resource_dir_(app_resource_dir()),
      appearance_(appearance) {}

Result<void> GtkShell::build(ShellHandlers handlers) {
    handlers_ = std::move(handlers);
    auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                (automation_ ? G_APPLICATION_NON_UNIQUE : 0));
    application_ = gtk_application_new(config_.app_id.c_str(), flags);
    g_signal_connect(application_, "startup", G_CALLBACK(&GtkShell::on_startup), this);
    g_signal_connect(application_, "command-line", G_CALLBACK(&GtkShell::on_command_line), this);
    g_signal_connect(application_, "activate", G_CALLBACK(&GtkShell::on_activate), this);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
        std::string text = error ? error->message : "the desktop refused the app";
        g_clear_error(&error);
        return fail(std::move(text));
    }
    return {};
}

int GtkShell::run(int argc, char** argv) {
    const int status = g_application_run(G_APPLICATION(application_), argc, argv);
    return status != 0 ? status : exit_code_.load();
}

void GtkShell::on_startup(GApplication* application, gpointer self) {
    // The app keeps running with its window hidden.
    g_application_hold(application);
    auto& shell = *static_cast<GtkShell*>(self);
    // Asked first, so the desktop's light or dark is usually known before
    // the page's first paint; it never holds up the window.
    shell.appearance_.follow();
    shell.create_window();
}

int GtkShell::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                              gpointer self) {
    auto& shell = *static_cast<GtkShell*>(self);
    if (g_application_command_line_get_is_remote(command_line)) {
        shell.handlers_.on_second_instance();
    } else if (!shell.started_) {
        shell.started_ = true;
        shell.handlers_.on_start();
    }
    return 0;
}

void GtkShell::on_activate(GApplication*, gpointer self) {
    static_cast<GtkShell*>(self)->handlers_.on_second_instance();
}

void GtkShell::create_window() {
    page_ = std::make_unique<PageView>(
        config_, automation_,
        PageViewHandlers{
            .run_on_main = [this](std::function<void()> work) { run_on_main(std::move(work)); },
            .on_call = [this](const CommandCall& call) { return handlers_.on_call(call); },
            .on_drag = [this] { begin_move_drag(); },
            .on_automation_close = [this] { exit(0); },
        });

    window_ = GTK_WINDOW(gtk_application_window_new(application_));
    gtk_window_set_title(window_, config_.window_title.c_str());
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    GdkPixbuf* icon = draw_window_icon();
    gtk_window_set_icon(window_, icon);
    g_object_unref(icon);
    // A window that cannot be resized takes the size its content asks for.
    gtk_widget_set_size_request(page_->widget(), config_.window_width, config_.window_height);
    gtk_window_set_resizable(window_, FALSE);
    // No title bar above the page: with a title-bar widget that is never
    // shown, GTK draws the window's frame itself (its shadow where the
    // desktop composites) and asks the window manager for none, so the page's
    // drag strip is the top of the window. The title still names the window
    // in window lists.
    gtk_window_set_titlebar(window_, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    style_window_frame(window_);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), page_->widget());
    buttons_ = std::make_unique<WindowButtons>(window_, GTK_OVERLAY(overlay));
    caret_ = std::make_unique<CaretBlink>(window_, WEBKIT_WEB_VIEW(page_->widget()));
    gtk_container_add(GTK_CONTAINER(window_), overlay);
    gtk_widget_show(page_->widget());
    gtk_widget_show(overlay);
    g_signal_connect(window_, "realize", G_CALLBACK(&GtkShell::on_realize), nullptr);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShell::on_delete), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkShell::on_focus_in), this);
    window_exists_ = true;
    page_->load();
}

void GtkShell::on_realize(GtkWidget* window, gpointer) {
    // Movable, minimizable and closable; never resized or maximized.
    gdk_window_set_functions(gtk_widget_get_window(window),
                             static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE |
                                                        GDK_FUNC_CLOSE));
}

gboolean GtkShell::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShell*>(self)->handlers_.on_close_requested();
    return TRUE;  // the window is kept, with its page loaded
}

gboolean GtkShell::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShell*>(self)->handlers_.on_focus_gained();
    return FALSE;
}

void GtkShell::begin_move_drag() {
    if (!window_) return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

bool GtkShell::emit(const std::string& event, const std::string& payload_json) {
    if (!window_exists_) return false;
    run_on_main([this, event, payload_json] { page_->emit(event, payload_json); });
    return true;
}

void GtkShell::run_on_main(std::function<void()> work) {
    if (std::this_thread::get_id() == main_thread_) return work();
    g_idle_add_full(G_PRIORITY_DEFAULT, run_work, new std::function<void()>(std::move(work)),
                    drop_work);
}

bool GtkShell::main_window_exists() { return window_exists_; }

void GtkShell::with_window(std::function<void(GtkWindow*)> operation) {
    run_on_main([this, operation = std::move(operation)] {
        if (window_) operation(window_);
    });
}

void GtkShell::unminimize_main_window() { with_window(gtk_window_deiconify); }

void GtkShell::show_main_window() {
    with_window([](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

void GtkShell::focus_main_window() { with_window(gtk_window_present); }

void GtkShell::hide_main_window() {
    with_window([](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

void GtkShell::set_activation_policy(ActivationPolicy policy) {
    // Linux has no Dock: the accessory app keeps its window out of the taskbar.
    with_window([policy](GtkWindow* window) {
        gtk_window_set_skip_taskbar_hint(window, policy == ActivationPolicy::accessory);
    });
}

std::optional<std::filesystem::path> GtkShell::app_data_dir() { return xdg_app_data_dir(); }

std::optional<ResourceDir> GtkShell::resource_dir() { return resource_dir_; }

void GtkShell::exit(int code) {
    exit_code_ = code;
    run_on_main([this] {
        // Once the loop ends the app may still wait a moment for its running
        // tasks: the window goes at once, as the user asked.
        if (window_) gtk_widget_hide(GTK_WIDGET(window_));
        gdk_display_flush(gdk_display_get_default());
        g_application_quit(G_APPLICATION(application_));
    });
}

}  // namespace zevra
