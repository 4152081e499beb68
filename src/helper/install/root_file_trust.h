#pragma once
// Whether a file may be used by root (a helper script it runs, the token file
// the install script reads): only when nobody but root and the user running
// the app can have put it there or can change it.
//
// The check is a few lstat calls (and, for an entry its group can write, a
// look at its access list and at the user and group databases) made just
// before the file is offered or used; root later opens the file by its path.
// Nobody else can change what that path names meanwhile, with two exceptions
// the check cannot see: a folder above the top that others can write (without
// the sticky bit /tmp has) lets them rename the top away and put their own in
// its place, and root or the user's own programs can still change the file
// while the prompt waits.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "helper/install/private_group.h"

namespace zevra {

// Why a file is not fit for root: the path at fault and the reason.
struct FileDistrust {
    std::filesystem::path path;
    std::string reason;

    bool operator==(const FileDistrust&) const = default;
};

// Reads what the group rule needs of the user and group databases
// (`read_user_database`; tests give other answers).
using UserDatabaseReader = std::function<UserDatabase(const std::vector<GroupQuestion>&)>;

// Nothing when root may use the file: its path is valid UTF-8, `top` and
// every folder from it down to the file are folders and the file is a regular
// file, each owned by root or by `user`, writable by no others, and writable
// by its group only where that group is its owner's alone and no access list
// lends the group bits to others. Each is looked at without following links,
// so a link anywhere on the way is refused. Otherwise the first path from the
// top that fails, and why; a file that does not lie under `top`, or whose path
// is not valid UTF-8, fails at the file. The databases are read once for the
// whole way, and only when an entry on it is writable by its group.
//
// The path must be valid UTF-8 because the command line that names the file
// is also the text shown to the user to copy, and text cannot hold other
// bytes: a line made of such a path would name another file.
std::optional<FileDistrust> root_file_distrust(
    const std::filesystem::path& file, const std::filesystem::path& top, uid_t user,
    const UserDatabaseReader& read_database = read_user_database);

}  // namespace zevra
