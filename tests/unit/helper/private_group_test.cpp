// Which groups are their owner's alone: the rule over the user database's
// entries, and the system's own database.

#include "helper/install/private_group.h"

#include <gtest/gtest.h>

#include <vector>

namespace zevra {
namespace {

const Account dana{1000, "dana", 1000};
const Account eli{1001, "eli", 1000};  // shares dana's primary group
const Account dana_alias{1000, "dana2", 1000};  // another name for the same account

TEST(PrivateGroup, IsTheOwnersPrimaryGroupWithNobodyElseInIt) {
    const struct {
        const char* what;
        Group group;
        std::vector<Account> primary_members;
        bool owners_alone;
    } cases[] = {
        {"the user's own group, listing nobody", {1000, {}}, {dana}, true},
        {"the user's own group, listing the user", {1000, {"dana"}}, {dana}, true},
        {"another name for the same account", {1000, {}}, {dana, dana_alias}, true},
        {"another member listed", {1000, {"dana", "eli"}}, {dana}, false},
        {"only another member listed", {1000, {"eli"}}, {dana}, false},
        {"the primary group of another account too", {1000, {}}, {dana, eli}, false},
        {"a group that is not the owner's primary one", {100, {}}, {}, false},
        {"a group whose only member the owner is, yet not its primary", {100, {"dana"}}, {},
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_private_group(c.group, dana, c.primary_members), c.owners_alone) << c.what;
    }
}

// The system's database on Debian 12: root alone has group root; nobody's
// group nogroup is also the primary group of the account sync.
TEST(PrivateGroup, AskedOfTheSystemsDatabase) {
    EXPECT_TRUE(owner_alone_in_group(0, 0)) << "root's own group";
    EXPECT_FALSE(owner_alone_in_group(65534, 65534)) << "nogroup, shared with sync";
    EXPECT_FALSE(owner_alone_in_group(65534, 0)) << "a group that is not root's primary one";
    EXPECT_FALSE(owner_alone_in_group(4242, 4242424)) << "an account the database does not know";
}

}  // namespace
}  // namespace zevra
