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
    } cases[] = {
        {"/usr/local/bin/zevra", "/usr/local/share/zevra"},    // installed
        {"/home/u/.local/bin/zevra", "/home/u/.local/share/zevra"},
        {"/home/u/zevra/build/zevra", "/home/u/zevra/build/share/zevra"},  // a build folder
        {"/tmp/copy/zevra", "/tmp/copy/share/zevra"},
        {"/opt/binaries/zevra", "/opt/binaries/share/zevra"},  // only a folder named bin is a prefix
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resource_dir_beside(c.binary), std::filesystem::path(c.resources)) << c.binary;
    }
}

TEST(ResourceDir, TheEnvironmentCanNameAnotherFolder) {
    {
        ScopedEnv chosen("ZEVRA_RESOURCE_DIR", "/srv/fixtures");
        EXPECT_EQ(app_resource_dir(), std::filesystem::path("/srv/fixtures"));
    }
    const auto beside_this_program = resource_dir_beside(own_binary_path());
    for (const auto& unset : {std::optional<std::string>(""), std::optional<std::string>()}) {
        ScopedEnv chosen("ZEVRA_RESOURCE_DIR", unset);
        EXPECT_EQ(app_resource_dir(), beside_this_program);
    }
    EXPECT_EQ(beside_this_program.parent_path().parent_path(), own_binary_path().parent_path());
}

}  // namespace
}  // namespace zevra
