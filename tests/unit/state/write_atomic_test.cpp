/*
 * Tests temporary_name and write_atomic. write_atomic writes the bytes under the temporary name in
 * the target's directory, then moves that file over the target. Each fixture test gets its own
 * scratch directory. The cases check parent creation, whole replacement, modes governed by umask,
 * failures that leave the target untouched without throwing, and that every byte gets through when
 * writes to the temporary file are short or interrupted.
 */
#include "state/write_atomic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "temp_dir.h"
#include "util/read_file.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

// Only the last extension is replaced. A leading dot does not start an extension, a name without
// one gains .tmp, and a name already ending in .tmp maps to itself.
TEST(TemporaryName, ReplacesTheExtensionWithTmp) {
    const struct {
        std::string_view name;
        std::string_view expected;
    } cases[] = {
        {"settings.json", "settings.tmp"},
        {"reminders.json", "reminders.tmp"},
        {"a.b.c", "a.b.tmp"},
        {".hidden", ".hidden.tmp"},
        {"noext", "noext.tmp"},
        {"trailing.", "trailing.tmp"},
        {"file.tmp", "file.tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(temporary_name(c.name), c.expected) << c.name;
}

class WriteAtomic : public ::testing::Test {
protected:
    testing::TempDir scratch;
};

TEST_F(WriteAtomic, CreatesMissingParentsAndLeavesNoTemporaryFile) {
    const auto target = scratch.path() / "one" / "two" / "settings.json";
    write_atomic(target, "{}");
    EXPECT_EQ(read_whole_file(target).value(), "{}");
    EXPECT_FALSE(fs::exists(target.parent_path() / "settings.tmp"));
}

TEST_F(WriteAtomic, ReplacesOldContentWhole) {
    const auto target = scratch.path() / "reminders.json";
    write_atomic(target, std::string(10'000, 'x'));
    write_atomic(target, "short");
    EXPECT_EQ(read_whole_file(target).value(), "short");
}

TEST_F(WriteAtomic, WritesEmptyBytes) {
    const auto target = scratch.path() / "empty.json";
    write_atomic(target, "old");
    write_atomic(target, "");
    EXPECT_EQ(read_whole_file(target).value(), "");
}

TEST_F(WriteAtomic, ModesFollowTheUmask) {
    // umask 027 clears group write and all permissions for others. The expected 0640 and 0750 are
    // exactly what 0666 and 0777 give once those bits are cleared.
    const mode_t previous = ::umask(027);
    const auto target = scratch.path() / "new" / "settings.json";
    write_atomic(target, "{}");
    ::umask(previous);

    struct stat file_info {};
    struct stat dir_info {};
    ASSERT_EQ(::stat(target.c_str(), &file_info), 0);
    ASSERT_EQ(::stat(target.parent_path().c_str(), &dir_info), 0);
    EXPECT_EQ(file_info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir_info.st_mode & 0777, 0750u);
}

TEST_F(WriteAtomic, DirectoryInTheWayKeepsTheNewBytesInTheTemporaryFile) {
    const auto target = scratch.path() / "settings.json";
    // The stale temporary file is longer than the new bytes, so an exact match below shows it was
    // truncated rather than partly overwritten.
    fs::create_directory(target);
    std::ofstream(scratch.path() / "settings.tmp") << "stale and longer than the new content";

    write_atomic(target, "new");

    // Moving the file onto a directory fails, so the target stays a directory and the temporary
    // file keeps the new bytes.
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(read_whole_file(scratch.path() / "settings.tmp").value(), "new");
}

TEST_F(WriteAtomic, FailedOpenKeepsTheOldContent) {
    const auto target = scratch.path() / "settings.json";
    write_atomic(target, "old");
    // The temporary name is taken by a directory, so it cannot be opened.
    fs::create_directory(scratch.path() / "settings.tmp");

    write_atomic(target, "new");

    // Opening the temporary name fails, so nothing replaces the target and the old bytes stay.
    EXPECT_EQ(read_whole_file(target).value(), "old");
}

TEST_F(WriteAtomic, UncreatableParentIsSwallowed) {
    const auto blocker = scratch.path() / "file";
    std::ofstream(blocker) << "x";
    const auto target = blocker / "sub" / "settings.json";

    // A regular file where a directory is needed makes parent creation fail. write_atomic must
    // return normally and leave that file untouched.
    write_atomic(target, "new");

    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(read_whole_file(blocker).value(), "x");
}

TEST_F(WriteAtomic, WritesEverythingThroughInterruptedAndPartialWrites) {
    // The temporary name is a FIFO whose reader drains it slowly and signals
    // the writer while it waits, so writes return early or are interrupted.
    const auto target = scratch.path() / "reminders.json";
    const auto fifo = scratch.path() / "reminders.tmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The empty handler exists only so that SIGUSR1 interrupts a blocked write instead of ending
    // the process.
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &previous), 0);  // no SA_RESTART

    const std::string bytes = [] {
        std::string pattern;
        // 400000 bytes is far beyond a typical pipe buffer, so the writer blocks repeatedly while
        // the reader drains 4096 bytes at a time.
        for (int i = 0; i < 400'000; ++i) pattern += static_cast<char>('a' + i % 26);
        return pattern;
    }();
    const pthread_t writer = ::pthread_self();
    std::string received;
    std::thread reader([&] {
        // Opening the read end lets write_atomic's blocking open of the write end complete.
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        for (;;) {
            // The first signal cuts a write short, the second finds the next
            // write waiting with nothing written yet.
            ::pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::pthread_kill(writer, SIGUSR1);
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            // read returns 0 once write_atomic closes its end, which ends the loop.
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(fd);
    });

    write_atomic(target, bytes);
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(received.size(), bytes.size());
    // Comparing with == instead of EXPECT_EQ avoids printing 400000 bytes on failure.
    EXPECT_TRUE(received == bytes);
    // The move placed the FIFO itself under the target name.
    EXPECT_TRUE(fs::is_fifo(target));
    EXPECT_FALSE(fs::exists(fifo));
}

}  // namespace
}  // namespace zevra
