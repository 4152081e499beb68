// Which files root may use, over real files and folders: a layout
// share/zevra/helper/install.sh in a temporary folder, changed one way per case.

#include "helper/install/root_file_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace zevra {

void PrintTo(const FileDistrust& distrust, std::ostream* out) {
    *out << distrust.path << " " << distrust.reason;
}

namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr uid_t another_user = 65534;

// The databases as read where no group is anyone's own.
UserDatabase others_in_every_group(const std::vector<GroupQuestion>&) { return {}; }

// The databases as read where every group asked of is its owner's own.
UserDatabase owners_own_groups(const std::vector<GroupQuestion>& questions) {
    UserDatabase database;
    for (const auto& [gid, owner] : questions) {
        database.accounts.push_back({owner, "owner-" + std::to_string(owner), gid});
        database.groups.push_back({gid, {}});
    }
    return database;
}

// The layout a safe install leaves, whatever the umask: folders 0755, the
// script 0644.
struct Layout {
    Layout() {
        for (const char* folder : {"share", "share/zevra", "share/zevra/helper"}) {
            fs::create_directory(root / folder);
            set_mode(folder, 0755);
        }
        root.write("share/zevra/helper/install.sh", "#!/bin/sh\n");
        set_mode("share/zevra/helper/install.sh", 0644);
    }
    void set_mode(const char* entry, mode_t mode) const {
        ASSERT_EQ(::chmod((root / entry).c_str(), mode), 0) << entry;
    }
    void set_owner(const char* entry, uid_t owner) const {
        ASSERT_EQ(::lchown((root / entry).c_str(), owner, static_cast<gid_t>(-1)), 0) << entry;
    }
    // Puts a link at `entry` to a copy of what was there, so that everything
    // the link leads to is as safe as before.
    void replace_with_link(const char* entry) const {
        const auto copy = fs::path(entry).filename().string() + ".real";
        fs::rename(root / entry, (root / entry).parent_path() / copy);
        fs::create_symlink(copy, root / entry);
    }
    std::optional<FileDistrust> distrust(
        uid_t user = ::geteuid(),
        const UserDatabaseReader& read_database = others_in_every_group) const {
        return root_file_distrust(script(), root / "share", user, read_database);
    }
    fs::path script() const { return root / "share/zevra/helper/install.sh"; }

    TempDir root;
};

struct Case {
    const char* what;
    std::function<void(const Layout&)> change;
    const char* at;  // the path at fault under the temporary folder; nullptr: trusted
    std::string reason;
};

void check(const Case& c, uid_t user = ::geteuid(),
           const UserDatabaseReader& read_database = others_in_every_group) {
    const Layout layout;
    c.change(layout);
    const auto distrust = layout.distrust(user, read_database);
    if (!c.at) {
        EXPECT_FALSE(distrust) << c.what << ": " << distrust->path << " " << distrust->reason;
        return;
    }
    ASSERT_TRUE(distrust) << c.what;
    EXPECT_EQ(*distrust, (FileDistrust{layout.root / c.at, c.reason})) << c.what;
}

TEST(RootFileTrust, OnlyFoldersAndAFileThatNobodyElseCanWrite) {
    const Case cases[] = {
        {"the safe layout", [](const Layout&) {}, nullptr, ""},
        {"private and read-only modes", [](const Layout& l) {
             l.set_mode("share", 0711);
             l.set_mode("share/zevra/helper/install.sh", 0400);
         }, nullptr, ""},
        {"the script writable by its group",
         [](const Layout& l) { l.set_mode("share/zevra/helper/install.sh", 0664); },
         "share/zevra/helper/install.sh", "is writable by its group"},
        {"the script writable by others",
         [](const Layout& l) { l.set_mode("share/zevra/helper/install.sh", 0646); },
         "share/zevra/helper/install.sh", "is writable by others"},
        {"the helper folder writable by others",
         [](const Layout& l) { l.set_mode("share/zevra/helper", 0757); }, "share/zevra/helper",
         "is writable by others"},
        {"the resource folder writable by its group",
         [](const Layout& l) { l.set_mode("share/zevra", 0775); }, "share/zevra",
         "is writable by its group"},
        {"share writable by everyone, sticky as /tmp is",
         [](const Layout& l) { l.set_mode("share", 01777); }, "share", "is writable by others"},
        {"the highest fault is named first", [](const Layout& l) {
             l.set_mode("share", 0775);
             l.set_mode("share/zevra/helper/install.sh", 0666);
         }, "share", "is writable by its group"},
        {"writable by all: others named first",
         [](const Layout& l) { l.set_mode("share/zevra/helper/install.sh", 0666); },
         "share/zevra/helper/install.sh", "is writable by others"},
        {"the script a link to a safe file",
         [](const Layout& l) { l.replace_with_link("share/zevra/helper/install.sh"); },
         "share/zevra/helper/install.sh", "is a symbolic link"},
        {"a folder on the way a link to a safe folder",
         [](const Layout& l) { l.replace_with_link("share/zevra"); }, "share/zevra",
         "is a symbolic link"},
        {"the top a link to a safe folder", [](const Layout& l) { l.replace_with_link("share"); },
         "share", "is a symbolic link"},
        {"the script a folder", [](const Layout& l) {
             fs::remove(l.script());
             fs::create_directory(l.script());
             l.set_mode("share/zevra/helper/install.sh", 0755);
         }, "share/zevra/helper/install.sh", "is not a regular file"},
        {"a folder on the way a file", [](const Layout& l) {
             fs::remove_all(l.root / "share/zevra/helper");
             l.root.write("share/zevra/helper", "");
             l.set_mode("share/zevra/helper", 0644);
         }, "share/zevra/helper", "is not a folder"},
        {"the script gone", [](const Layout& l) { fs::remove(l.script()); },
         "share/zevra/helper/install.sh", "cannot be read: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) check(c);
}

// Under umask 002 with a group of its own for each user, what the user makes
// is writable by its group, which is theirs alone.
TEST(RootFileTrust, AGroupWriteBitCountsOnlyWhereTheGroupIsItsOwnersAlone) {
    const Layout layout;
    layout.set_mode("share", 0775);
    layout.set_mode("share/zevra/helper/install.sh", 0664);
    struct stat share {}, script {};
    ASSERT_EQ(::lstat((layout.root / "share").c_str(), &share), 0);
    ASSERT_EQ(::lstat(layout.script().c_str(), &script), 0);

    std::vector<std::vector<GroupQuestion>> reads;
    const auto owners_own = [&](const std::vector<GroupQuestion>& questions) {
        reads.push_back(questions);
        return owners_own_groups(questions);
    };
    EXPECT_FALSE(layout.distrust(::geteuid(), owners_own));
    // The databases are read once for the whole way, asked of the group and
    // owner of each entry with the group write bit.
    EXPECT_EQ(reads, (std::vector<std::vector<GroupQuestion>>{
                         {{share.st_gid, share.st_uid}, {script.st_gid, script.st_uid}}}));
    reads.clear();
    layout.set_mode("share", 0755);
    layout.set_mode("share/zevra/helper/install.sh", 0644);
    EXPECT_FALSE(layout.distrust(::geteuid(), owners_own));
    EXPECT_TRUE(reads.empty()) << "no entry writable by its group: no database is read";
    layout.set_mode("share", 0775);

    EXPECT_EQ(layout.distrust(::geteuid(), others_in_every_group),
              (FileDistrust{layout.root / "share", "is writable by its group"}));

    layout.set_mode("share/zevra", 0777);
    EXPECT_EQ(layout.distrust(::geteuid(), owners_own_groups),
              (FileDistrust{layout.root / "share/zevra", "is writable by others"}))
        << "the other write bit counts whatever the group";
}

// Gives `entry` an access list naming `named` with the rights `rights` (as
// setfacl -m u:<named>:<rights> would, rights being the low three mode bits),
// written in the kernel's own form. The mask, which the group bits then
// show, is what the owning group and the named user may do together.
void grant_user(const fs::path& entry, uid_t named, std::uint16_t rights) {
    struct stat status {};
    ASSERT_EQ(::lstat(entry.c_str(), &status), 0) << entry;
    const auto bits = [&](int shift) { return std::uint16_t((status.st_mode >> shift) & 07); };
    const std::uint32_t none = 0xffffffff;  // the id of an entry that names nobody
    const struct Entry {
        std::uint16_t tag, rights;
        std::uint32_t id;
    } list[] = {{0x01, bits(6), none},  // the owner
                {0x02, rights, named},
                {0x04, bits(3), none},                          // the owning group
                {0x10, std::uint16_t(bits(3) | rights), none},  // the mask
                {0x20, bits(0), none}};                         // others
    std::string value(4, '\0');
    value[0] = 2;  // the form's version, little-endian as the whole value
    for (const Entry& e : list) {
        value.append(reinterpret_cast<const char*>(&e.tag), 2);
        value.append(reinterpret_cast<const char*>(&e.rights), 2);
        value.append(reinterpret_cast<const char*>(&e.id), 4);
    }
    ASSERT_EQ(::lsetxattr(entry.c_str(), "system.posix_acl_access", value.data(), value.size(), 0),
              0)
        << entry << ": " << std::strerror(errno);
}

// With an access list, the group bits show its mask: what any user or group
// it names may do, not what the owning group may. Another user named with
// write makes a mode that reads as the owner's own group's.
TEST(RootFileTrust, AnAccessListLendingTheGroupBitsToOthersIsRefused) {
    const auto writes = std::uint16_t(06);
    const auto reads = std::uint16_t(04);
    const Case cases[] = {
        {"another user may write the script",
         [&](const Layout& l) { grant_user(l.script(), another_user, writes); },
         "share/zevra/helper/install.sh", "has an access list that grants write"},
        {"another user may write in the helper folder",
         [&](const Layout& l) { grant_user(l.root / "share/zevra/helper", another_user, 07); },
         "share/zevra/helper", "has an access list that grants write"},
        {"another user may only read the script",
         [&](const Layout& l) { grant_user(l.script(), another_user, reads); }, nullptr, ""},
    };
    for (const auto& c : cases) check(c, ::geteuid(), owners_own_groups);
    const Layout layout;
    layout.set_mode("share/zevra/helper/install.sh", 0664);
    EXPECT_FALSE(layout.distrust(::geteuid(), owners_own_groups))
        << "the same mode without an access list, the group being the owner's "
           "own";
}

// The line that runs a script is text the user can copy, and text cannot hold
// bytes that are not UTF-8: a line made of such a path names another file.
TEST(RootFileTrust, APathThatIsNotUtf8IsRefused) {
    const Layout layout;
    const auto renamed = layout.root / "share/zevra-\xe9";
    fs::rename(layout.root / "share/zevra", renamed);
    const auto script = renamed / "helper/install.sh";
    EXPECT_EQ(root_file_distrust(script, layout.root / "share", ::geteuid()),
              (FileDistrust{script, "is not named in UTF-8"}));
    EXPECT_EQ(root_file_distrust(script, renamed, ::geteuid()),
              (FileDistrust{script, "is not named in UTF-8"}))
        << "above the top too";
}

// Only root can give files away: the owners' cases run where the tests run as
// root (as in CI).
TEST(RootFileTrust, OnlyRootOrTheUserRunningTheAppOwnsTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
    const auto all_given_away = [](const Layout& l) {
        for (const char* entry :
             {"share", "share/zevra", "share/zevra/helper", "share/zevra/helper/install.sh"}) {
            l.set_owner(entry, another_user);
        }
    };
    const struct {
        Case c;
        uid_t user;
    } cases[] = {
        {{"root's layout, run by another user", [](const Layout&) {}, nullptr, ""}, another_user},
        {{"the user's own layout", all_given_away, nullptr, ""}, another_user},
        {{"someone else's layout", all_given_away, "share", "is owned by user 65534"}, 0},
        {{"share planted by another user",
          [](const Layout& l) { l.set_owner("share", another_user); }, "share",
          "is owned by user 65534"},
         0},
        {{"the script planted by another user",
          [](const Layout& l) { l.set_owner("share/zevra/helper/install.sh", another_user); },
          "share/zevra/helper/install.sh", "is owned by user 65534"},
         0},
        {{"a link to the user's own script",
          [](const Layout& l) {
              l.set_owner("share/zevra/helper/install.sh", another_user);
              l.replace_with_link("share/zevra/helper/install.sh");
          },
          "share/zevra/helper/install.sh", "is a symbolic link"},
         another_user},
    };
    for (const auto& [c, user] : cases) check(c, user);
}

TEST(RootFileTrust, TheScriptMustLieBelowTheTop) {
    const Layout layout;
    const auto top = layout.root / "share";
    const struct {
        fs::path script;
        const char* why;
    } cases[] = {
        {layout.root / "elsewhere/install.sh", "outside"},
        {top, "the top itself"},
        {top / "zevra/helper/../../../share/zevra/helper/install.sh", "climbing back up"},
        {top / "zevra/./helper/install.sh", "a dot step"},
    };
    for (const auto& c : cases) {
        const auto distrust = root_file_distrust(c.script, top, ::geteuid());
        ASSERT_TRUE(distrust) << c.why;
        EXPECT_EQ(*distrust, (FileDistrust{c.script, "is not inside " + top.string()})) << c.why;
    }
    EXPECT_FALSE(root_file_distrust(layout.script(), layout.root / "share/", ::geteuid()))
        << "a top written with a trailing '/'";
    layout.replace_with_link("share");
    EXPECT_EQ(root_file_distrust(layout.script(), layout.root / "share/", ::geteuid()),
              (FileDistrust{top, "is a symbolic link"}))
        << "a link at the top written with a trailing '/'";
    EXPECT_FALSE(root_file_distrust(layout.script(), layout.root / "share/zevra", ::geteuid()))
        << "a lower top";
}

}  // namespace
}  // namespace zevra
