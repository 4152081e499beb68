#include "helper/install/private_group.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>

namespace zevra {
namespace {

// A buffer large enough for the entries the database holds; it grows when an
// entry needs more.
constexpr std::size_t first_buffer_size = 4096;
constexpr std::size_t largest_buffer_size = 1 << 20;

Account account_of(const passwd& entry) {
    return {entry.pw_uid, entry.pw_name ? entry.pw_name : "", entry.pw_gid};
}

Group group_of(const group& entry) {
    Group result{entry.gr_gid, {}};
    for (char** member = entry.gr_mem; member && *member; ++member) {
        result.members.emplace_back(*member);
    }
    return result;
}

// Makes `look_up(bytes, size)` (one of the *_r calls) again with a larger
// buffer while the entry does not fit; gives its last error number.
template <class LookUp>
int look_up_with_room(std::vector<char>& buffer, LookUp look_up) {
    while (true) {
        const int error = look_up(buffer.data(), buffer.size());
        if (error != ERANGE || buffer.size() >= largest_buffer_size) return error;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<Account> find_account(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(first_buffer_size);
    const int error = look_up_with_room(buffer, [&](char* bytes, std::size_t size) {
        return ::getpwuid_r(uid, &entry, bytes, size, &found);
    });
    if (error != 0 || !found) return std::nullopt;
    return account_of(entry);
}

// Calls `keep` with every entry of a database, walked with `next` (one of
// the *ent_r calls) between `open` and `close`; false when the walk failed.
// A database's place in its walk is shared by the whole process, so walks of
// one database take turns.
template <class Entry, class Keep>
bool walk_database(void (*open)(), int (*next)(Entry*, char*, std::size_t, Entry**),
                   void (*close)(), Keep keep) {
    static std::mutex walking;
    const std::lock_guard one_walk(walking);
    std::vector<char> buffer(first_buffer_size);
    Entry entry{};
    Entry* found = nullptr;
    bool complete = true;
    open();
    while (true) {
        // After ERANGE the same entry is read again.
        const int error = look_up_with_room(buffer, [&](char* bytes, std::size_t size) {
            return next(&entry, bytes, size, &found);
        });
        if (error == ENOENT) break;  // the end of the database
        if (error != 0 || !found) {
            complete = false;
            break;
        }
        keep(entry);
    }
    close();
    return complete;
}

}  // namespace

bool is_private_group(const GroupQuestion& question, const UserDatabase& database) {
    const auto& accounts = database.accounts;
    const auto owner = std::ranges::find(accounts, question.owner, &Account::uid);
    if (owner == accounts.end() || owner->primary_group != question.gid) return false;
    bool known = false;
    for (const Group& entry : database.groups) {
        if (entry.gid != question.gid) continue;
        known = true;
        if (std::ranges::any_of(entry.members,
                                [&](const std::string& name) { return name != owner->name; })) {
            return false;
        }
    }
    const bool primary_of_owner_only = std::ranges::all_of(accounts, [&](const Account& account) {
        return account.primary_group != question.gid || account.uid == question.owner;
    });
    return known && primary_of_owner_only;
}

UserDatabase read_user_database(const std::vector<GroupQuestion>& questions) {
    UserDatabase database;
    std::set<uid_t> owners;
    for (const GroupQuestion& question : questions) owners.insert(question.owner);
    for (const uid_t owner : owners) {
        if (auto account = find_account(owner)) database.accounts.push_back(*account);
    }
    // Only the owner's primary group can be its own.
    std::set<gid_t> asked;
    for (const GroupQuestion& question : questions) {
        const auto owner = std::ranges::find(database.accounts, question.owner, &Account::uid);
        if (owner != database.accounts.end() && owner->primary_group == question.gid) {
            asked.insert(question.gid);
        }
    }
    if (asked.empty()) return database;

    const bool groups_read =
        walk_database<group>(::setgrent, ::getgrent_r, ::endgrent, [&](const group& entry) {
            if (asked.contains(entry.gr_gid)) database.groups.push_back(group_of(entry));
        });
    const bool accounts_read =
        walk_database<passwd>(::setpwent, ::getpwent_r, ::endpwent, [&](const passwd& entry) {
            if (asked.contains(entry.pw_gid)) database.accounts.push_back(account_of(entry));
        });
    // A walk cut short may have missed a member: no group is anyone's own
    // then, as a group the database does not hold.
    if (!groups_read || !accounts_read) database.groups.clear();
    return database;
}

}  // namespace zevra
