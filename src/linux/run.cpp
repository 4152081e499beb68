#include "linux/run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/app.h"
#include "lib/config.h"
#include "lib/end_tasks.h"
#include "lib/invoke_handler.h"
#include "lib/setup.h"
#include "lib/startup_config.h"
#include "lib/window_events.h"
#include "linux/embedded_page.h"
#include "linux/graphical_session.h"
#include "linux/linux_platform.h"
#include "linux/own_environment.h"
#include "linux/shell_config.h"
#include "tray/tray_state.h"

namespace zevra {
namespace {

// End-to-end tests set this so a WebDriver session can drive the window.
bool automation_requested() { return env_nonempty("ZEVRA_AUTOMATION") == "1"; }

// Ends the process without running destructors: the background loops, and a
// task that outlasted the quit's grace, may still be using the app.
[[noreturn]] void end_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

// The page view paints without hardware acceleration, in memory. WebKit's
// DMA-BUF renderer would still bring up GL in this process only to show those
// pictures (software GL where no GPU is in use: a dozen more threads, a slower
// launch and more memory), so the view hands them over in shared memory.
// A value the user set is kept. Set before any thread that could read the
// environment is started.
void prefer_shared_memory_rendering() {
    set_for_this_process("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

// How long quitting waits for the commands still under way before the
// process ends.
constexpr auto quit_grace = std::chrono::seconds(3);

}  // namespace

void run(int argc, char** argv) {
    // A write to a socket or pipe whose reader has gone fails with EPIPE
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    prefer_shared_memory_rendering();

    // Said plainly here, before the toolkit ends the process with a bare
    // "cannot open display".
    const bool automation = automation_requested();
    if (launch_lacks_display(bundle_id, !automation)) {
        std::fprintf(stderr, "%s\n", no_graphical_session_message);
        end_process(1);
    }

    const std::vector<std::string> args(argv, argv + argc);
    // The configuration, the platform and the app live as long as the process.
    const auto* config = new ShellConfig(
        build_context_on_own_thread(embedded_page_assets(), page_bridge_script()));
    auto* platform = new LinuxPlatform(*config, automation);
    auto* app = new App(platform->platform());

    const Result<void> built = platform->shell.build(ShellHandlers{
        .on_call = [app](const CommandCall& call) { return invoke_handler(*app, call); },
        .on_start =
            [app, args] {
                const Result<void> done = setup(*app, args);
                if (done) return;
                std::fprintf(stderr, "zevra: setup failed: %s\n", done.error().c_str());
                end_process(1);
            },
        .on_close_requested = [app] { on_close_requested(*app); },
        .on_focus_gained = [app] { on_focus_gained(*app); },
        .on_second_instance = [app] { on_second_instance(*app); },
    });
    if (!built) {
        std::fprintf(stderr, "could not start Zevra: %s\n", built.error().c_str());
        end_process(1);
    }
    const int code = platform->shell.run(argc, argv);
    // The menu-bar item goes with the window, before the wait for the tasks.
    if (app->tray) app->tray->item->withdraw();
    end_tasks(*app, quit_grace);
    end_process(code);
}

}  // namespace zevra
