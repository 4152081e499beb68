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

TEST(InstallTask, ATokenFileThatCannotBeWrittenWholeIsRemoved) {
    TempDir dir;
    dir.write("install.sh", "exit 0\n");
    EXPECT_EXIT(install_under_a_four_byte_file_limit(dir), ::testing::ExitedWithCode(0),
                "^Could not prepare the install: File too large \\(os error 27\\)\\|gone$");
}

}  // namespace
}  // namespace zevra
