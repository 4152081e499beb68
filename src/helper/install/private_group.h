#pragma once
// Whether a group gives nobody but one account a way in. With a group of its
// own for each user (Debian's default), a folder made under umask 002 is
// writable by its group, and that group is its owner alone.

#include <sys/types.h>

#include <compare>
#include <string>
#include <vector>

namespace zevra {

struct Account {
    uid_t uid = 0;
    std::string name;
    gid_t primary_group = 0;
};

// One entry of the group database. Several entries may bear the same id:
// logging in gives a user every one that lists them.
struct Group {
    gid_t gid = 0;
    std::vector<std::string> members;  // the names the entry lists
};

// Whether group `gid` is the account `owner`'s alone.
struct GroupQuestion {
    gid_t gid = 0;
    uid_t owner = 0;

    auto operator<=>(const GroupQuestion&) const = default;
};

// What was read of the user and group databases for some questions.
struct UserDatabase {
    std::vector<Account> accounts;  // each owner's account first, as looked up by its id
    std::vector<Group> groups;
};

// True when the group is the owner's primary group (that of the first account
// with the owner's id) and nobody else belongs to it: no entry with the
// group's id lists another name, and no other account has it as its primary
// group. An owner or group the database does not hold is nobody's own.
bool is_private_group(const GroupQuestion& question, const UserDatabase& database);

// Reads from the system's databases what `is_private_group` needs to answer
// the questions: each owner's account, every group entry with an asked id and
// every account whose primary group is one. Each database is walked once for
// all the questions, and not at all when no asked group is its owner's
// primary group.
UserDatabase read_user_database(const std::vector<GroupQuestion>& questions);

}  // namespace zevra
