#pragma once
// The command dispatcher: every call of an application command from the page
// comes here, on the main thread.

#include "lib/command_call.h"

namespace zevra {

struct App;

// Runs the named command inline or starts it as a task, and answers the call
// exactly once (a task answers when it ends; the dispatcher does not wait for
// it, the app's task runtime does before the app goes). Returns
// false, leaving the call unanswered, when no command has that exact name.
bool invoke_handler(App& app, const CommandCall& call);

}  // namespace zevra
