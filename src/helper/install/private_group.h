#pragma once
// Whether a group gives nobody but one account a way in. With a group of its
// own for each user (Debian's default), a folder made under umask 002 is
// writable by its group, and that group is its owner alone.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zevra {

struct Account {
    uid_t uid = 0;
    std::string name;
    gid_t primary_group = 0;
};

struct Group {
    gid_t gid = 0;
    std::vector<std::string> members;  // the names the group lists
};

// True when the group is the owner's primary group and nobody else belongs
// to it: it lists no other name, and no other account of `primary_members`
// (those whose primary group it is) has it either.
bool is_private_group(const Group& group, const Account& owner,
                      const std::vector<Account>& primary_members);

// The same, asked of the system's user database for group `gid` and the
// account `owner`. An owner or group the database does not know is nobody's
// own.
bool owner_alone_in_group(gid_t gid, uid_t owner);

}  // namespace zevra
