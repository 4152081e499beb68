// Where the app's resources are: beside its binary, or where
// ZEVRA_RESOURCE_DIR says.

#include <gtest/gtest.h>

#include <filesystem>

#include "linux/xdg_paths.h"
#include "scoped_env.h"

namespace zevra {
namespace {

using testing::ScopedEnv;

TEST(ResourceDir, IsBesideTheBinary) {
    const struct {
        const char* binary;
        const char* resources;
        const char* top;
    } cases[] = {
        {"/usr/local/bin/zevra", "/usr/local/share/zevra", "/usr/local/share"},  // installed
        {"/home/u/.local/bin/zevra", "/home/u/.local/share/zevra", "/home/u/.local/share"},
        {"/home/u/zevra/build/zevra", "/home/u/zevra/build/share/zevra",  // a build folder
         "/home/u/zevra/build/share"},
        {"/tmp/copy/zevra", "/tmp/copy/share/zevra", "/tmp/copy/share"},
        {"/tmp/zevra", "/tmp/share/zevra", "/tmp/share"},
        // only a folder named bin is a prefix
        {"/opt/binaries/zevra", "/opt/binaries/share/zevra", "/opt/binaries/share"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resource_dir_beside(c.binary), (ResourceDir{c.resources, c.top})) << c.binary;
    }
}

TEST(ResourceDir, TheEnvironmentCanNameAnotherFolder) {
    {
        ScopedEnv chosen("ZEVRA_RESOURCE_DIR", "/srv/fixtures");
        EXPECT_EQ(app_resource_dir(), (ResourceDir{"/srv/fixtures", "/srv/fixtures"}));
    }
    {
        // The prompt that runs the helper's scripts works in another folder.
        ScopedEnv chosen("ZEVRA_RESOURCE_DIR", "fixtures");
        const auto absolute = std::filesystem::current_path() / "fixtures";
        EXPECT_EQ(app_resource_dir(), (ResourceDir{absolute, absolute}));
    }
    const auto beside_this_program = resource_dir_beside(own_binary_path());
    for (const auto& unset : {std::optional<std::string>(""), std::optional<std::string>()}) {
        ScopedEnv chosen("ZEVRA_RESOURCE_DIR", unset);
        EXPECT_EQ(app_resource_dir(), beside_this_program);
    }
    EXPECT_EQ(beside_this_program.folder.parent_path().parent_path(),
              own_binary_path().parent_path());
}

}  // namespace
}  // namespace zevra
