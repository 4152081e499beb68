// The login item as a real autostart entry in a temporary folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "linux/autostart_login_item.h"

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as one string; a file that cannot be opened reads as empty, so a missing
// entry shows up as a failed find rather than an exception.
std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AutostartTest : public ::testing::Test {
protected:
    testing::TempDir scratch;
    // This binds to the path that scratch owns, so scratch must stay declared above root: members
    // initialise in declaration order, and swapping them would leave root bound before the folder
    // exists.
    const fs::path& root = scratch.path();
};

TEST(AutostartEntry, QuotesTheBinaryForTheExecLine) {
    // Each pair is a binary path and the Exec line it must yield; for example the path
    // /opt/a"b/zevra must appear as /opt/a\\"b/zevra inside the quotes, $ becomes \\$, % becomes
    // %%, and one backslash becomes four.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/zevra", "Exec=\"/usr/bin/zevra\" --hidden\n"},
        {"/opt/My Apps/zevra", "Exec=\"/opt/My Apps/zevra\" --hidden\n"},
        {"/opt/a\"b/zevra", "Exec=\"/opt/a\\\\\"b/zevra\" --hidden\n"},
        {"/opt/$HOME/zevra", "Exec=\"/opt/\\\\$HOME/zevra\" --hidden\n"},
        {"/opt/100%/zevra", "Exec=\"/opt/100%%/zevra\" --hidden\n"},
        {"/opt/a\\b/zevra", "Exec=\"/opt/a\\\\\\\\b/zevra\" --hidden\n"},
    };
    for (const auto& [binary, exec_line] : cases) {
        const auto text = autostart_entry_text(binary);
        ASSERT_TRUE(text.ok()) << binary;
        EXPECT_TRUE(text->starts_with("[Desktop Entry]\nType=Application\n")) << *text;
        // The line is looked for anywhere in the text, so the keys around it may change without
        // breaking this.
        EXPECT_NE(text->find(exec_line), std::string::npos) << *text;
    }
    // A newline inside the path and an empty path are both refused rather than written.
    EXPECT_FALSE(autostart_entry_text("/opt/a\nb/zevra").ok());
    EXPECT_FALSE(autostart_entry_text("").ok());
}

TEST_F(AutostartTest, SwitchingOnWritesTheEntryAndOffRemovesIt) {
    // Neither config nor autostart exists yet under root, so enabling has to create both folders.
    const fs::path entry = root / "config" / "autostart" / "app.zevra.desktop.desktop";
    AutostartLoginItem item(entry, "/usr/bin/zevra");
    // With no entry on disk the item reports a plain false, not an error.
    EXPECT_EQ(item.is_enabled().value(), false);

    ASSERT_TRUE(item.set_enabled(true).ok());
    EXPECT_EQ(item.is_enabled().value(), true);
    EXPECT_NE(read_text(entry).find("Exec=\"/usr/bin/zevra\" --hidden\n"), std::string::npos);
    // The copy is needed because replace_extension changes its path in place;
    // app.zevra.desktop.desktop becomes app.zevra.desktop.tmp, which must not be left behind.
    EXPECT_FALSE(fs::exists(fs::path(entry).replace_extension("tmp")));
    // A second enable on an existing entry must succeed too.
    ASSERT_TRUE(item.set_enabled(true).ok());  // again: still one entry

    ASSERT_TRUE(item.set_enabled(false).ok());
    EXPECT_EQ(item.is_enabled().value(), false);
    // Disabling when no entry exists still succeeds.
    EXPECT_TRUE(item.set_enabled(false).ok());  // already off
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeGivesTheSystemsReason) {
    // A plain file named config makes the autostart folder impossible to create.
    std::ofstream(root / "config") << "a file where the folder should be";
    AutostartLoginItem item(root / "config" / "autostart" / "zevra.desktop", "/usr/bin/zevra");
    const auto result = item.set_enabled(true);
    ASSERT_FALSE(result.ok());
    // The error carries the system's message and its errno, 20 here.
    EXPECT_EQ(result.error(), "Not a directory (os error 20)");
    // Passes when the query fails or when it reports false, since only a true would be wrong.
    EXPECT_EQ(item.is_enabled().ok() && *item.is_enabled(), false);
}

}  // namespace
}  // namespace zevra
