#pragma once
// The page's commands that install and remove the blocking helper, and the
// command line it offers to copy instead.

#include <string>

#include "util/result.h"

namespace zevra {

struct App;

// Installs the helper for the signed-in account behind the administrator
// prompt; on success remembers which account it follows.
Result<void> helper_install(App& app);

// Removes the helper behind the administrator prompt; needs no sign-in.
Result<void> helper_remove(App& app);

// The command line that installs ("remove": removes) the helper by hand.
Result<std::string> helper_command(App& app, const std::string& action);

// The helper shows as busy while a job is under way.
void mark_helper_busy(App& app);

// Ends a job whatever its outcome: clears the busy flag and asks the helper
// watcher for a fresh knock at once.
void finish_helper_job(App& app);

}  // namespace zevra
