// The notifications' icon is found beside the binary: the installed icon or
// the build's own icon, each by its absolute path, else none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/notification_icon.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::TempDir;

TEST(NotificationIcon, IsFoundBesideTheBinary) {
    const std::string installed_icon =
        "prefix/share/icons/hicolor/128x128/apps/app.zevra.desktop.png";
    const struct {
        const char* what;
        std::string binary;
        std::vector<std::string> files;
        // Each expected icon is relative to the case's folder; an empty string means no icon is
        // found.
        std::string icon;  // "@" stands for the folder
    } cases[] = {
        {"installed", "prefix/bin/zevra", {installed_icon}, "@/" + installed_icon},
        {"installed without its icons", "prefix/bin/zevra", {}, ""},
        {"an icon tree but not in bin/", "prefix/other/zevra", {installed_icon}, ""},
        {"the build folder", "build/zevra", {"build/app_icons/128.png"}, "@/build/app_icons/128.png"},
        {"a build folder named bin", "bin/zevra", {"bin/app_icons/128.png"}, "@/bin/app_icons/128.png"},
        {"installed beside a build's icon",
         "prefix/bin/zevra",
         {installed_icon, "prefix/bin/app_icons/128.png"},
         "@/" + installed_icon},
        {"a folder with neither", "elsewhere/zevra", {}, ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, so files from earlier cases cannot be found.
        const TempDir folder;
        for (const std::string& file : c.files) folder.write(file, "png");
        std::string expected = c.icon;
        // The leading @ becomes the folder's absolute path, so "@/build/app_icons/128.png" turns
        // into that folder followed by /build/app_icons/128.png.
        if (expected.starts_with('@')) expected = folder.path().string() + expected.substr(1);
        // Only the icon files are written; the binary itself never exists on disk.
        EXPECT_EQ(notification_icon_for(folder / c.binary), expected) << c.what;
    }
    EXPECT_EQ(notification_icon_for({}), "") << "no binary path";
}

}  // namespace
}  // namespace zevra
