// The opener starts xdg-open (a stand-in script on PATH) without waiting and
// leaves no child behind.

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

#include "linux/xdg_url_opener.h"

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

TEST(XdgUrlOpener, StartsXdgOpenWithTheUrlAndReapsIt) {
    const testing::TempDir scratch;
    const fs::path& dir = scratch.path();
    const fs::path record = dir / "opened";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);

    const std::string url = "https://web.test/app?a=1&b='x y'";
    XdgUrlOpener().open(url);
    setenv("PATH", old_path.c_str(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(record);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              url);

    // The program ran as a grandchild: this process has no child to reap.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace zevra
