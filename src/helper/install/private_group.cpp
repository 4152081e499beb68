#include "helper/install/private_group.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

namespace zevra {
namespace {

// A buffer large enough for the entries the database holds; it grows when an
// entry needs more.
constexpr std::size_t first_buffer_size = 4096;
constexpr std::size_t largest_buffer_size = 1 << 20;

Account account_of(const passwd& entry) {
    return {entry.pw_uid, entry.pw_name ? entry.pw_name : "", entry.pw_gid};
}

// Calls `look_up(buffer, size, found)` (one of the _r lookups) with a larger
// buffer while the entry does not fit; gives whether it found one.
template <class LookUp>
bool look_up_with_buffer(std::vector<char>& buffer, LookUp look_up) {
    buffer.resize(first_buffer_size);
    while (true) {
        const int error = look_up(buffer.data(), buffer.size());
        if (error != ERANGE) return error == 0;
        if (buffer.size() >= largest_buffer_size) return false;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<Account> find_account(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer;
    const bool ok = look_up_with_buffer(buffer, [&](char* bytes, std::size_t size) {
        return ::getpwuid_r(uid, &entry, bytes, size, &found);
    });
    if (!ok || !found) return std::nullopt;
    return account_of(entry);
}

std::optional<Group> find_group(gid_t gid) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer;
    const bool ok = look_up_with_buffer(buffer, [&](char* bytes, std::size_t size) {
        return ::getgrgid_r(gid, &entry, bytes, size, &found);
    });
    if (!ok || !found) return std::nullopt;
    Group result{entry.gr_gid, {}};
    for (char** member = entry.gr_mem; member && *member; ++member) {
        result.members.emplace_back(*member);
    }
    return result;
}

// Every account whose primary group is `gid`, in one walk of the database.
// The walk's place is shared by the whole process, so walks take turns.
std::optional<std::vector<Account>> accounts_with_primary_group(gid_t gid) {
    static std::mutex walking;
    const std::lock_guard one_walk(walking);
    std::vector<Account> accounts;
    std::vector<char> buffer(first_buffer_size);
    passwd entry{};
    passwd* found = nullptr;
    ::setpwent();
    while (true) {
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < largest_buffer_size) {
            buffer.resize(buffer.size() * 2);  // the same entry is read again
            continue;
        }
        if (error == ENOENT) break;  // the end of the database
        if (error != 0 || !found) {
            ::endpwent();
            return std::nullopt;
        }
        if (entry.pw_gid == gid) accounts.push_back(account_of(entry));
    }
    ::endpwent();
    return accounts;
}

}  // namespace

bool is_private_group(const Group& group, const Account& owner,
                      const std::vector<Account>& primary_members) {
    if (owner.primary_group != group.gid) return false;
    const bool lists_only_owner = std::all_of(
        group.members.begin(), group.members.end(),
        [&](const std::string& name) { return name == owner.name; });
    const bool primary_of_owner_only =
        std::all_of(primary_members.begin(), primary_members.end(),
                    [&](const Account& account) { return account.uid == owner.uid; });
    return lists_only_owner && primary_of_owner_only;
}

bool owner_alone_in_group(gid_t gid, uid_t owner) {
    const auto account = find_account(owner);
    // Not the owner's primary group: no need to walk the whole database.
    if (!account || account->primary_group != gid) return false;
    const auto group = find_group(gid);
    if (!group) return false;
    const auto primary_members = accounts_with_primary_group(gid);
    return primary_members && is_private_group(*group, *account, *primary_members);
}

}  // namespace zevra
