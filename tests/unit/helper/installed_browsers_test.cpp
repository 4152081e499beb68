/*
 * Tests how installed browsers are found: installed_browsers always starts its list with "chrome"
 * and adds an id for each browser program found as an executable file in the folders of a
 * PATH-style string, and program_on_path looks up one program in such a string. Fixture programs
 * are small files whose permissions decide whether they count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "helper/install/installed_browsers.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::TempDir;
using Strings = std::vector<std::string>;

void add_program(const TempDir& dir, const std::string& name, bool executable = true) {
    dir.write(name, "#!/bin/sh\n");
    // Read-only files are written so they can stand in for files that are not programs.
    std::filesystem::permissions(dir / name, executable ? std::filesystem::perms::owner_all
                                                        : std::filesystem::perms::owner_read);
}

TEST(InstalledBrowsers, ChromeFirstThenTheProgramsFoundOnThePath) {
    TempDir first, second;
    const std::string path = first.path().native() + ":" + second.path().native();
    EXPECT_EQ(installed_browsers(path), Strings{"chrome"});

    add_program(second, "brave-browser");
    add_program(first, "chromium-browser");
    add_program(second, "microsoft-edge", /*executable=*/false);  // not a program
    std::filesystem::create_directory(first / "google-chrome-beta");  // a folder is not either
    // The ids follow a fixed order rather than the PATH order, and the read-only file and the
    // folder are both skipped.
    EXPECT_EQ(installed_browsers(path), (Strings{"chrome", "chromium", "brave"}));

    add_program(first, "microsoft-edge-stable");
    add_program(second, "google-chrome-beta");
    // Both chromium and chromium-browser map to one id, which appears once.
    add_program(second, "chromium");  // one program is enough; the id comes once
    EXPECT_EQ(installed_browsers(path), (Strings{"chrome", "chrome-beta", "chromium", "edge", "brave"}));
}

TEST(InstalledBrowsers, AnEmptyPathEntryIsTheWorkingDirectory) {
    TempDir dir;
    add_program(dir, "brave-browser");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The trailing "::" holds an empty entry, which is looked up in the working directory.
    const bool found_empty_entry = program_on_path("brave-browser", "/nonexistent::");
    const bool found_without = program_on_path("brave-browser", "/nonexistent");
    // The working directory is restored before the checks, so the tests that follow run where they
    // expect.
    std::filesystem::current_path(before);
    EXPECT_TRUE(found_empty_entry);
    EXPECT_FALSE(found_without);
}

}  // namespace
}  // namespace zevra
