/*
 * Tests for setup, run against the fake platform with temporary folders for app data and resources
 * and with the three ZEVRA_ variables unset. Each test calls setup and then checks the AppData it
 * left in the app's state, the background tasks it started, the window calls it recorded and the
 * files it removed or left untouched. The tests cover the start values, reading settings.json and
 * reminders.json, which base URLs win, when the helper installer counts as present, and the cases
 * where setup fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "json_reader_cases.h"
#include "lib/config.h"
#include "lib/setup.h"
#include "scoped_env.h"
#include "state/settings.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Unsetting the three variables for the fixture's lifetime means a value set in the environment
// running the tests cannot change the data folder or either base URL.
class Setup : public ::testing::Test {
protected:
    // The fake shell is pointed at the temporary folders before setup runs. By default the
    // arguments hold only the program name, so the start is not hidden.
    Result<void> run_setup(std::vector<std::string> args = {"zevra"}) {
        test.shell.data_dir = app_data.path();
        test.shell.resources = resources.path();
        return setup(test.app, args);
    }
    // Copies AppData out under the lock, so the checks that follow do not hold the lock.
    AppData data() { return *test.app.state->lock(); }

    TempDir app_data;
    TempDir resources;
    ScopedEnv no_dir{"ZEVRA_DESKTOP_DIR", std::nullopt};
    ScopedEnv no_api{"ZEVRA_API_URL", std::nullopt};
    ScopedEnv no_web{"ZEVRA_WEB_URL", std::nullopt};
    testing::TestApp test;
};

// With empty folders, nothing is written to disk and no window call is made. Exactly three
// background tasks are started.
TEST_F(Setup, FreshStartHoldsTheStartValues) {
    ASSERT_TRUE(run_setup().ok());
    const AppData d = data();
    EXPECT_EQ(d.data_dir, app_data.path());
    EXPECT_EQ(d.api_base, default_base_url);
    EXPECT_EQ(d.web_base, default_base_url);
    EXPECT_EQ(d.link, LinkState::starting);
    EXPECT_EQ(d.helper_state, HelperState::checking);
    EXPECT_EQ(d.helper_action, HelperAction::none);
    EXPECT_EQ(d.notifications, NotificationPermission::not_asked);
    EXPECT_FALSE(d.token);
    EXPECT_FALSE(d.session);
    EXPECT_TRUE(d.blocks.empty() && d.items.empty() && d.handled.empty());
    EXPECT_EQ(d.clock_offset_ms, 0);
    EXPECT_EQ(d.reminders_upcoming, 0u);
    EXPECT_FALSE(d.installer);
    EXPECT_FALSE(d.started_hidden);
    EXPECT_FALSE(d.autostart);
    EXPECT_TRUE(d.http);
    EXPECT_EQ(test.notifications.setup_dirs, std::vector{app_data.path()});
    EXPECT_TRUE(test.menu_bar.built_spec);
    EXPECT_EQ(test.background_tasks.size(), 3u);  // the account sync loop, the helper watcher, the ticker
    EXPECT_TRUE(test.shell.window_calls().empty());
    EXPECT_FALSE(std::filesystem::exists(app_data / "settings.json"));  // nothing written
}

// The variable's value is trimmed and loses its trailing slash, and it then wins over the stored
// api_url. web_url has no variable set, so its base comes from the stored value with the slash
// removed. The stored setting itself keeps the slash.
TEST_F(Setup, ReadsBothFilesAndPrefersTheEnvironmentForBases) {
    TempDir data_dir;
    data_dir.write("settings.json",
                   R"({"email":"a@example.com","api_url":"http://x/","web_url":"http://web/"})");
    data_dir.write("reminders.json", R"({"handled":{"zevra.reminder:1:2":5}})");
    ScopedEnv dir("ZEVRA_DESKTOP_DIR", data_dir.path().string());
    ScopedEnv api("ZEVRA_API_URL", "  http://localhost:8000/  ");
    ASSERT_TRUE(run_setup().ok());
    const AppData d = data();
    EXPECT_EQ(d.data_dir, data_dir.path());
    EXPECT_EQ(d.api_base, "http://localhost:8000");
    EXPECT_EQ(d.web_base, "http://web");
    EXPECT_EQ(d.settings.api_url, "http://x/");  // kept as stored
    EXPECT_EQ(d.settings.email, "a@example.com");
    EXPECT_EQ(d.handled, (Ledger{{"zevra.reminder:1:2", 5}}));
    // The notification module keeps its scheduled requests beside these files.
    EXPECT_EQ(test.notifications.setup_dirs, std::vector{data_dir.path()});
}

// Both files hide 300 levels of nested arrays under an unknown key. Keys after that value must
// still be read, so the reader skips the value whole rather than stopping at it.
TEST_F(Setup, AValueUnderAnUnknownKeyIsSkippedHoweverDeepAndTheNextSaveKeepsTheRest) {
    TempDir data_dir;
    const std::string deep = testing::nested_arrays(300);
    data_dir.write("settings.json", R"({"email":"a@example.com","extra":)" + deep +
                                        R"(,"api_url":"http://x/","web_url":"http://web/"})");
    data_dir.write("reminders.json", R"({"handled":{"zevra.reminder:1:2":5},"extra":)" + deep + "}");
    ScopedEnv dir("ZEVRA_DESKTOP_DIR", data_dir.path().string());
    ASSERT_TRUE(run_setup().ok());
    const AppData d = data();
    Settings stored;
    stored.email = "a@example.com";
    stored.api_url = "http://x/";
    stored.web_url = "http://web/";
    EXPECT_EQ(d.settings, stored);
    EXPECT_EQ(d.api_base, "http://x");
    EXPECT_EQ(d.web_base, "http://web");
    EXPECT_EQ(d.handled, (Ledger{{"zevra.reminder:1:2", 5}}));

    // The first save writes what was read, the unknown key dropped.
    save_settings(d.data_dir, d.settings);
    EXPECT_EQ(data_dir.read("settings.json"), settings_text(stored));
}

// A leftover helper-token is deleted, and settings.json is left byte for byte as it was.
TEST_F(Setup, RemovesATokenFileLeftByAnInstallThatNeverEnded) {
    TempDir data_dir;
    data_dir.write("helper-token", "t0ken\n");
    data_dir.write("settings.json", R"({"email":"a@example.com"})");
    ScopedEnv dir("ZEVRA_DESKTOP_DIR", data_dir.path().string());
    ASSERT_TRUE(run_setup().ok());
    EXPECT_FALSE(std::filesystem::exists(data_dir / "helper-token"));
    EXPECT_EQ(data_dir.read("settings.json"), R"({"email":"a@example.com"})");
    EXPECT_EQ(data().settings.email, "a@example.com");
}

// The argument after the program name is ignored. Only the exact --hidden argument matters, and it
// causes the accessory call alone; the window is not shown.
TEST_F(Setup, HiddenStartSwitchesToTheAccessoryPolicyOnly) {
    ASSERT_TRUE(run_setup({"zevra", "x", "--hidden"}).ok());
    EXPECT_TRUE(data().started_hidden);
    EXPECT_EQ(test.shell.window_calls(), std::vector<std::string>{"accessory"});
}

TEST_F(Setup, InstallerAndLoginItemAreNoted) {
    resources.write("helper/install.sh", "#!/bin/sh\n");
    test.login_item.enabled = true;
    ASSERT_TRUE(run_setup().ok());
    EXPECT_TRUE(data().installer);
    EXPECT_TRUE(data().autostart);
}

// An install.sh counts only when it is a plain file reached without a link, in a folder that
// others cannot write. A link counts for nothing even when its target is a good file.
TEST(SetupInstaller, OnlyARegularFileThatNobodyElseCanWriteCounts) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        void (*make)(const TempDir& resources);
        bool installer;
    } cases[] = {
        {"a file", [](const TempDir& r) { r.write("helper/install.sh", "#!/bin/sh\n"); }, true},
        {"a link to a file",
         [](const TempDir& r) {
             r.write("helper/real.sh", "#!/bin/sh\n");
             fs::create_symlink("real.sh", r / "helper/install.sh");
         },
         false},
        {"a file in a folder that others can write",
         [](const TempDir& r) {
             r.write("helper/install.sh", "#!/bin/sh\n");
             // Only the helper folder gains others-write; the script inside it stays a normal
             // file.
             fs::permissions(r / "helper", fs::perms::others_write, fs::perm_options::add);
         },
         false},
        {"a folder", [](const TempDir& r) { fs::create_directories(r / "helper/install.sh"); },
         false},
        {"a dangling link",
         [](const TempDir& r) {
             fs::create_directories(r / "helper");
             fs::create_symlink("gone.sh", r / "helper/install.sh");
         },
         false},
        {"nothing", [](const TempDir&) {}, false},
    };
    // This test has no fixture, so each case makes fresh folders and a fresh TestApp and unsets
    // ZEVRA_DESKTOP_DIR itself.
    for (const auto& c : cases) {
        TempDir app_data, resources;
        c.make(resources);
        testing::TestApp test;
        test.shell.data_dir = app_data.path();
        test.shell.resources = resources.path();
        ScopedEnv dir("ZEVRA_DESKTOP_DIR", std::nullopt);
        ASSERT_TRUE(setup(test.app, std::vector<std::string>{"zevra"}).ok());
        EXPECT_EQ(test.app.state->lock()->installer, c.installer) << c.what;
    }
}

// The line that runs the install script as root names the token file in the
// data folder: a name that is not UTF-8 cannot be written in it, and a
// relative one would be taken from another folder.
TEST_F(Setup, TheDataFolderIsAbsoluteAndNamedInUtf8ForTheInstaller) {
    resources.write("helper/install.sh", "#!/bin/sh\n");
    {
        ScopedEnv dir("ZEVRA_DESKTOP_DIR", "relative-data");
        ASSERT_TRUE(run_setup().ok());
        // The relative variable is resolved against the current directory, and the installer still
        // counts.
        EXPECT_EQ(data().data_dir, std::filesystem::current_path() / "relative-data");
        EXPECT_TRUE(data().installer);
    }
    testing::TestApp again;
    // This folder name is not valid UTF-8. Setup still succeeds, but the installer is not offered.
    again.shell.data_dir = app_data / "data-\xe9";  // as $XDG_DATA_HOME may name it
    again.shell.resources = resources.path();
    ASSERT_TRUE(setup(again.app, std::vector<std::string>{"zevra"}).ok());
    EXPECT_FALSE(again.app.state->lock()->installer);
}

// A login item that cannot be read does not fail setup; it counts as autostart off.
TEST_F(Setup, LoginItemThatCannotBeReadCountsAsOff) {
    test.login_item.enabled = true;
    test.login_item.read_fails = true;
    ASSERT_TRUE(run_setup().ok());
    EXPECT_FALSE(data().autostart);
}

// The menu bar failure stops setup before any background task is started.
TEST_F(Setup, FailsWhenTheMenuBarCannotBeBuilt) {
    test.menu_bar.failure = "no menu";
    EXPECT_FALSE(run_setup().ok());
    EXPECT_TRUE(test.background_tasks.empty());
}

// The platform's application data folder is required even when ZEVRA_DESKTOP_DIR names another
// folder. Without it, setup fails before the notification module is given a folder.
TEST_F(Setup, FailsWithoutTheApplicationDataFolderEvenWithTheVariableSet) {
    ScopedEnv dir("ZEVRA_DESKTOP_DIR", app_data.path().string());
    test.shell.resources = resources.path();
    test.shell.data_dir.reset();
    EXPECT_FALSE(setup(test.app, std::vector<std::string>{"zevra"}).ok());
    EXPECT_TRUE(test.notifications.setup_dirs.empty());
}

}  // namespace
}  // namespace zevra
