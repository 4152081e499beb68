// The opener starts xdg-open (a stand-in script on PATH) without waiting,
// leaves no child behind and keeps the app's own environment settings from it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "linux/own_environment.h"
#include "linux/xdg_url_opener.h"

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

// Opens `url` with a stand-in xdg-open that writes what `report` (shell
// words) prints, and returns that once it is there.
std::string open_with_stand_in(const std::string& url, const std::string& report) {
    const testing::TempDir scratch;
    const fs::path& dir = scratch.path();
    const fs::path record = dir / "opened";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' " << report << " > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
    XdgUrlOpener().open(url);
    setenv("PATH", old_path.c_str(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(record);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XdgUrlOpener, StartsXdgOpenWithTheUrlAndReapsIt) {
    const std::string url = "https://web.test/app?a=1&b='x y'";
    EXPECT_EQ(open_with_stand_in(url, "\"$1\""), url);

    // The program ran as a grandchild: this process has no child to reap.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(XdgUrlOpener, PassesOnTheUsersVariablesButNotTheAppsOwn) {
    setenv("ZEVRA_TEST_USER_SETTING", "mine", 1);
    set_for_this_process("ZEVRA_TEST_USER_SETTING", "app");
    set_for_this_process("ZEVRA_TEST_APP_SETTING", "app");
    EXPECT_STREQ(std::getenv("ZEVRA_TEST_USER_SETTING"), "mine");
    EXPECT_STREQ(std::getenv("ZEVRA_TEST_APP_SETTING"), "app");

    EXPECT_EQ(open_with_stand_in("https://web.test/",
                                 "\"${ZEVRA_TEST_USER_SETTING-unset} "
                                 "${ZEVRA_TEST_APP_SETTING-unset}\""),
              "mine unset");
    unsetenv("ZEVRA_TEST_USER_SETTING");
    unsetenv("ZEVRA_TEST_APP_SETTING");
}

}  // namespace
}  // namespace zevra
