#pragma once
// The desktop shell on Linux: a GtkApplication that is the only running
// instance of the app, holding the one window "main" with the page in it.

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "lib/command_call.h"
#include "linux/caret_blink.h"
#include "linux/desktop_appearance.h"
#include "linux/page_view.h"
#include "linux/shell_config.h"
#include "linux/window_buttons.h"
#include "platform/shell.h"
#include "util/result.h"

namespace zevra {

// What the app does on the shell's events; each runs on the main thread.
struct ShellHandlers {
    std::function<bool(const CommandCall&)> on_call;
    std::function<void()> on_start;  // once, when the event loop starts
    std::function<void()> on_close_requested;
    std::function<void()> on_focus_gained;
    std::function<void()> on_second_instance;  // a second launch or an activation
};

class GtkShell final : public Shell {
public:
    // In automation mode the app is not unique and its view can be driven by
    // a WebDriver session. The first instance starts following the desktop's
    // appearance as it starts up.
    GtkShell(const ShellConfig& config, bool automation, DesktopAppearance& appearance);
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // Registers the app with the desktop; in the first instance this also
    // creates the window, hidden. The failure is the desktop's error text.
    Result<void> build(ShellHandlers handlers);

    // Runs the event loop until the app quits (in a second instance: hands
    // the launch to the first one and returns); the exit code.
    int run(int argc, char** argv);

    bool emit(const std::string& event, const std::string& payload_json) override;
    void run_on_main(std::function<void()> work) override;
    bool main_window_exists() override;
    void unminimize_main_window() override;
    void show_main_window() override;
    void focus_main_window() override;
    void hide_main_window() override;
    void set_activation_policy(ActivationPolicy policy) override;
    std::optional<std::filesystem::path> app_data_dir() override;
    std::optional<ResourceDir> resource_dir() override;
    void exit(int code) override;

private:
    static void on_startup(GApplication*, gpointer self);
    static int on_command_line(GApplication*, GApplicationCommandLine* command_line,
                               gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static void on_realize(GtkWidget* window, gpointer);

    void create_window();
    void begin_move_drag();
    // Runs a window operation on the main thread when the window exists.
    void with_window(std::function<void(GtkWindow*)> operation);

    const ShellConfig& config_;
    const bool automation_;
    const std::thread::id main_thread_;
    // Found once, at start, so that what is checked and what is run is one
    // path whatever the environment or the current folder later become.
    const std::optional<ResourceDir> resource_dir_;
    ShellHandlers handlers_;
    GtkApplication* application_ = nullptr;
    GtkWindow* window_ = nullptr;
    DesktopAppearance& appearance_;
    std::unique_ptr<PageView> page_;
    std::unique_ptr<WindowButtons> buttons_;
    std::unique_ptr<CaretBlink> caret_;
    std::atomic<bool> window_exists_ = false;
    std::atomic<int> exit_code_ = 0;
    bool started_ = false;
};

}  // namespace zevra
