#pragma once
// Whether a script may be run as root: only when nobody but root and the user
// running the app can have put it there or can change it.
//
// The check is a few lstat calls made just before a script is offered or run;
// the prompt program later opens the script by its path. Nobody else can
// change what that path names meanwhile, with two exceptions the check cannot
// see: a folder above the top that others can write (without the sticky bit
// /tmp has) lets them rename the top away and put their own in its place, and
// root or the user's own programs can still change the script while the
// prompt waits.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zevra {

// Why a script is not fit to run as root: the path at fault and the reason.
struct ScriptDistrust {
    std::filesystem::path path;
    std::string reason;

    bool operator==(const ScriptDistrust&) const = default;
};

// Nothing when the script may run as root: `top` and every folder from it down
// to the script are folders and the script is a regular file, each owned by
// root or by `user`, and none writable by its group or by others. Each is
// looked at without following links, so a link anywhere on the way is
// refused. Otherwise the first path from the top that fails, and why; a
// script that does not lie under `top` fails at the script.
std::optional<ScriptDistrust> script_distrust(const std::filesystem::path& script,
                                              const std::filesystem::path& top, uid_t user);

}  // namespace zevra
