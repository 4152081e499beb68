// The install job's token hand-off file, with fixture scripts and fake prompt
// programs in a temporary folder.

#include "helper/install/install_task.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string text_of(const InstallOutcome& outcome) {
    return outcome.ok() ? outcome.value() : install_error_text(outcome.error());
}

TEST(InstallTask, FailsBeforeTouchingAFileWhenTheDataFolderCannotBeMade) {
    TempDir dir;
    dir.write("taken", "a file where the data folder's parent should be");
    dir.write("install.sh", "exit 0\n");
    const auto outcome =
        install_task({dir / "taken/data", "token", "https://x.test", dir / "install.sh"}, "/bin/true");
    EXPECT_EQ(text_of(outcome), "Could not prepare the install: Not a directory (os error 20)");
}

// In a child process, whose file size limit stops the token's write: prints
// the outcome's text and whether the token file is gone, and ends.
[[noreturn]] void install_under_a_four_byte_file_limit(const TempDir& dir) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit no_limit = limit;
    limit.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto outcome =
        install_task({dir / "data", "0123456789", "https://x.test", dir / "install.sh"}, "/bin/true");
    ::setrlimit(RLIMIT_FSIZE, &no_limit);  // the report below is written to a file
    const bool gone = !fs::exists(dir / "data/helper-token");
    std::fprintf(stderr, "%s|%s", text_of(outcome).c_str(), gone ? "gone" : "left");
    std::exit(0);
}

// Root reads the token file by its path: where another user could put their
// own in its place, the script is not run and the token does not stay.
TEST(InstallTask, ATokenFileOthersCouldReplaceIsNotHandedOver) {
    TempDir dir;
    dir.write("install.sh", "echo ran > \"$0.ran\"\n");
    dir.write("prompt", "#!/bin/sh\nexec \"$@\"\n");
    fs::permissions(dir / "prompt", fs::perms::owner_all);
    const auto install = [&](const fs::path& data_dir) {
        return text_of(install_task({data_dir, "token", "https://x.test", dir / "install.sh"},
                                    (dir / "prompt").string()));
    };

    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all);
    EXPECT_EQ(install(dir / "shared"),
              "Could not prepare the install: " + (dir / "shared").string() +
                  " is writable by others");
    EXPECT_FALSE(fs::exists(dir / "install.sh.ran"));
    EXPECT_FALSE(fs::exists(dir / "shared/helper-token"));

    // A link to a folder of the user's own is followed, to the file root reads.
    fs::create_directory(dir / "own");
    fs::create_directory_symlink("own", dir / "linked");
    EXPECT_EQ(install(dir / "linked"), "");
    EXPECT_TRUE(fs::exists(dir / "install.sh.ran"));
}

TEST(InstallTask, ATokenFileThatCannotBeWrittenWholeIsRemoved) {
    TempDir dir;
    dir.write("install.sh", "exit 0\n");
    EXPECT_EXIT(install_under_a_four_byte_file_limit(dir), ::testing::ExitedWithCode(0),
                "^Could not prepare the install: File too large \\(os error 27\\)\\|gone$");
}

}  // namespace
}  // namespace zevra
