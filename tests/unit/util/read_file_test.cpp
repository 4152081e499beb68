// Reading a whole file within a size limit, against real files.

#include "util/read_file.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace zevra {
namespace {

using testing::TempDir;

// Without a limit a file of any size is read whole; the settings and the
// ledger are read this way.
TEST(ReadWholeFile, ReadsAnySizeWithoutALimit) {
    TempDir dir;
    const std::string large(3 << 20, 'x');
    dir.write("large", large);
    EXPECT_EQ(read_whole_file(dir / "large").value(), large);
}

// A file in /proc reports no size before it is read, as a file that grows
// after the check would: the limit holds while reading too.
TEST(ReadWholeFile, StopsOnceMoreThanTheLimitHasCome) {
    const auto proc = read_whole_file("/proc/self/status");
    ASSERT_TRUE(proc.ok()) << proc.error().text;
    ASSERT_GT(proc->size(), 16u);
    const auto limited = read_whole_file("/proc/self/status", 16);
    ASSERT_FALSE(limited.ok());
    EXPECT_FALSE(limited.error().missing);
    EXPECT_EQ(limited.error().text, "larger than 16 bytes");
    EXPECT_TRUE(read_whole_file("/proc/self/status", 1 << 20).ok());
}

}  // namespace
}  // namespace zevra
