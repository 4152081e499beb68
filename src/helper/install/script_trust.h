#pragma once
// Whether a script may be run as root: only when nobody but root and the user
// running the app can have put it there or can change it.
//
// The check is a few lstat calls (and, for an entry its group can write, a
// look at its access list and at the user and group databases) made just
// before a script is offered or run;
// the prompt program later opens the script by its path. Nobody else can
// change what that path names meanwhile, with two exceptions the check cannot
// see: a folder above the top that others can write (without the sticky bit
// /tmp has) lets them rename the top away and put their own in its place, and
// root or the user's own programs can still change the script while the
// prompt waits.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "helper/install/private_group.h"

namespace zevra {

// Why a script is not fit to run as root: the path at fault and the reason.
struct ScriptDistrust {
    std::filesystem::path path;
    std::string reason;

    bool operator==(const ScriptDistrust&) const = default;
};

// Reads what the group rule needs of the user and group databases
// (`read_user_database`; tests give other answers).
using UserDatabaseReader = std::function<UserDatabase(const std::vector<GroupQuestion>&)>;

// Nothing when the script may run as root: its path is valid UTF-8, `top` and
// every folder from it down to the script are folders and the script is a
// regular file, each owned by root or by `user`, writable by no others, and
// writable by its group only where that group is its owner's alone and no
// access list lends the group bits to others. Each is looked at without
// following links, so a link anywhere on the way is refused. Otherwise the
// first path from the top that fails, and why; a script that does not lie
// under `top`, or whose path is not valid UTF-8, fails at the script. The
// databases are read once for the whole way, and only when an entry on it
// is writable by its group.
//
// The path must be valid UTF-8 because the command line that runs the script
// is also the text shown to the user to copy, and text cannot hold other
// bytes: a line made of such a path would name another file.
std::optional<ScriptDistrust> script_distrust(
    const std::filesystem::path& script, const std::filesystem::path& top, uid_t user,
    const UserDatabaseReader& read_database = read_user_database);

}  // namespace zevra
