/*
 * Routes each named page call to its command. A fixed table maps every name to a body and a mode.
 * Inline bodies answer before the dispatcher returns. The rest go to the task runtime and answer
 * from their worker thread when the body ends.
 */
#include "lib/invoke_handler.h"

#include <map>
#include <string_view>

#include "account/sign_in.h"
#include "account/sign_out.h"
#include "browser/sign_in_browser.h"
#include "lib/app.h"
#include "lib/command_table.h"
#include "lib/helper_commands.h"
#include "lib/inline_commands.h"
#include "lib/notification_commands.h"
#include "lib/window_events.h"

namespace zevra {
namespace {

// The table is built once on first use and never changed, so references into it stay valid for the
// rest of the process.
const std::map<std::string_view, Command>& commands() {
    static const std::map<std::string_view, Command> table{
        {"ready", runs_inline(ready, "hour12")},
        {"get_state", runs_inline(get_state)},
        {"refresh", runs_inline(refresh)},
        {"open_page", runs_inline(open_page, "page")},
        {"open_zevra", runs_inline(open_zevra)},
        {"set_autostart", runs_inline(set_autostart, "on")},
        {"helper_command", runs_inline(helper_command, "action")},
        {"sign_out_keeps_helper", runs_inline(sign_out_keeps_helper)},
        {"cancel_browser_sign_in", runs_inline(cancel_browser_sign_in)},
        {"sign_in", runs_as_task(sign_in, "email", "password")},
        {"sign_in_browser", runs_as_task(sign_in_browser)},
        {"sign_out", runs_as_task(sign_out)},
        {"helper_install", runs_as_task(helper_install)},
        {"helper_remove", runs_as_task(helper_remove)},
        {"notifications_allow", runs_as_task(notifications_allow)},
        {"notifications_test", runs_as_task(notifications_test)},
    };
    return table;
}

}  // namespace

bool invoke_handler(App& app, const CommandCall& call) {
    const auto found = commands().find(call.name);
    if (found == commands().end()) return false;
    const Command& command = found->second;
    if (command.runs == Command::Runs::inline_on_main) {
        call.answer(command.body(app, CommandArgs(call.name, call.args)));
        return true;
    }
    // The task copies the call, because the caller's call does not outlive this function. It takes
    // the command by reference, which the static table keeps alive.
    const Result<void> started = app.tasks.spawn([&app, &command, call] {
        call.answer(command.body(app, CommandArgs(call.name, call.args)));
    });
    // The task never ran, so its copy of the call was never answered.
    if (!started) call.answer(fail(started.error()));
    return true;
}

}  // namespace zevra
