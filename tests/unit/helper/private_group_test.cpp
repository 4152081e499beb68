// Which groups are their owner's alone: the rule over what was read of the
// user and group databases, and the system's own databases.

#include "helper/install/private_group.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace zevra {
namespace {

const Account dana{1000, "dana", 1000};
const Account eli{1001, "eli", 1000};           // shares dana's primary group
const Account dana_alias{1000, "dana2", 1000};  // another name for the same account
const GroupQuestion danas_group{1000, 1000};

TEST(PrivateGroup, IsTheOwnersPrimaryGroupWithNobodyElseInIt) {
    const struct {
        const char* what;
        GroupQuestion question;
        UserDatabase database;
        bool owners_alone;
    } cases[] = {
        {"the user's own group, listing nobody", danas_group, {{dana}, {{1000, {}}}}, true},
        {"the user's own group, listing the user", danas_group, {{dana}, {{1000, {"dana"}}}}, true},
        {"another name for the same account",
         danas_group,
         {{dana, dana_alias}, {{1000, {}}}},
         true},
        {"other groups listing others", danas_group, {{dana}, {{1000, {}}, {1001, {"eli"}}}}, true},
        {"another member listed", danas_group, {{dana}, {{1000, {"dana", "eli"}}}}, false},
        {"only another member listed", danas_group, {{dana}, {{1000, {"eli"}}}}, false},
        {"a second entry with the same id listing another member",
         danas_group,
         {{dana}, {{1000, {"dana"}}, {1000, {"eli"}}}},
         false},
        {"the primary group of another account too",
         danas_group,
         {{dana, eli}, {{1000, {}}}},
         false},
        {"a group that is not the owner's primary one", {100, 1000}, {{dana}, {{100, {}}}}, false},
        {"a group whose only member the owner is, yet not its primary",
         {100, 1000},
         {{dana}, {{100, {"dana"}}}},
         false},
        {"a group the database does not hold", danas_group, {{dana}, {}}, false},
        {"an owner the database does not hold", danas_group, {{eli}, {{1000, {}}}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_private_group(c.question, c.database), c.owners_alone) << c.what;
    }
}

bool asked_of_the_system(GroupQuestion question) {
    return is_private_group(question, read_user_database({question}));
}

// The system's databases on Debian 12: root alone has group root; nobody's
// group nogroup is also the primary group of the account sync.
TEST(PrivateGroup, AskedOfTheSystemsDatabases) {
    EXPECT_TRUE(asked_of_the_system({0, 0})) << "root's own group";
    EXPECT_FALSE(asked_of_the_system({65534, 65534})) << "nogroup, shared with sync";
    EXPECT_FALSE(asked_of_the_system({65534, 0})) << "a group that is not root's primary one";
    EXPECT_FALSE(asked_of_the_system({4242, 4242424})) << "an account the database does not know";

    const UserDatabase both = read_user_database({{0, 0}, {65534, 65534}});
    EXPECT_TRUE(is_private_group({0, 0}, both));
    EXPECT_FALSE(is_private_group({65534, 65534}, both)) << "one read answers every question";
}

// The child's answer for root's own group, before and after a second entry
// with its id that lists user nobody is put into /etc/group, which only the
// child's own mount namespace sees: 'y' where private, 'n' where not, 's'
// where the namespace could not be made.
std::string answers_beside_a_second_root_entry(const testing::TempDir& scratch) {
    const auto twin_file = scratch / "group";
    {
        std::ifstream system_file("/etc/group");
        std::ofstream(twin_file) << system_file.rdbuf() << "vtwin:x:0:nobody\n";
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const auto say = [&](char answer) { (void)!::write(pipe_ends[1], &answer, 1); };
        say(asked_of_the_system({0, 0}) ? 'y' : 'n');
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(twin_file.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) {
            say('s');
            ::_exit(0);
        }
        say(asked_of_the_system({0, 0}) ? 'y' : 'n');
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string answers;
    char answer;
    while (::read(pipe_ends[0], &answer, 1) == 1) answers += answer;
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answers;
}

// Logging in gives a user every group entry that lists them, not only the
// first with an id, which is all a lookup by id gives.
TEST(PrivateGroup, EverySystemEntryWithTheGroupsIdCounts) {
    if (::geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
    const testing::TempDir scratch;
    const std::string answers = answers_beside_a_second_root_entry(scratch);
    if (answers == "ys") GTEST_SKIP() << "this machine lets no test make a mount namespace";
    EXPECT_EQ(answers, "yn") << "root's own group, then with the second entry";
}

}  // namespace
}  // namespace zevra
