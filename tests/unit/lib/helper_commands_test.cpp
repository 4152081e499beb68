// Installing and removing the helper through the page's commands, with a fake
// prompt program on PATH and fixture scripts among temporary resources.

#include "lib/helper_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_platform.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// The group the root-only case gives the resource folder, one the test user is not in.
constexpr gid_t nogroup = 65534;

// The fake prompt program: runs the command line unprivileged.
constexpr const char* prompt_that_runs = "#!/bin/sh\nexec \"$@\"\n";
// The prompt program's own exit status 126 means a dismissed prompt; compare the case where the
// script itself exits 126.
constexpr const char* prompt_dismissed = "#!/bin/sh\nexit 126\n";
// Exits 127 after three stderr lines, a blank one among them. The error expected for this refusal
// is the first line, not the closing one.
constexpr const char* prompt_refused =
    "#!/bin/sh\necho 'Error executing command as another user: Not authorized' >&2\n"
    "echo >&2\necho 'This incident has been reported.' >&2\nexit 127\n";

// Records what it was given next to itself: its words, and the token file's
// mode and content while it runs.
constexpr const char* recording_install_script =
    "printf '%s\\n' \"$@\" > \"$0.args\"\n"
    "/usr/bin/stat -c %a \"$4\" > \"$0.mode\"\n"
    "/bin/cat \"$4\" > \"$0.token\"\n";

// A signed-in app whose resources, data folder and PATH are temporary.
class Bench {
public:
    // Everything lives under one temporary root: resources, the data folder, and bin with the fake
    // prompt program. The app is signed in, so an install can proceed.
    Bench() {
        test.shell.resources = root / "resources";
        set_prompt(prompt_that_runs);
        AppData data;
        data.data_dir = root / "data";
        data.api_base = "https://api.zevra.example/";
        // The punctuation in the token shows that it reaches the token file byte for byte.
        data.token = "tok.EN_~+/=-9";
        data.settings.email = "dana@zevra.example";
        data.settings.api_url = "https://api.zevra.example/";
        test.start(std::move(data));
    }

    void set_prompt(const char* text) {
        root.write("bin/pkexec", text);
        // Owner-only execute bits are enough, because the test user runs it through PATH.
        fs::permissions(root / "bin/pkexec", fs::perms::owner_all);
    }
    void add_script(const char* name, const std::string& text) {
        root.write(std::string("resources/helper/") + name, text);
    }
    std::string recorded(const char* what) {
        return root.read(std::string("resources/helper/install.sh.") + what);
    }
    fs::path token_file() { return root / "data/helper-token"; }
    // Returns a copy taken under the state lock.
    AppData data() { return *test.app.state->lock(); }
    nlohmann::json saved_settings() {
        // Parsing without exceptions turns a bad settings file into a discarded value, so a
        // comparison with it fails instead of aborting the test.
        return nlohmann::json::parse(root.read("data/settings.json"), nullptr, false);
    }
    // The helper_busy of every view the page was sent.
    std::vector<bool> busy_views() {
        std::vector<bool> busy;
        for (const auto& [event, payload] : test.shell.events()) {
            // Each event's payload must be a view holding helper_busy; any other payload throws
            // here.
            busy.push_back(nlohmann::json::parse(payload).at("helper_busy"));
        }
        return busy;
    }
    bool watcher_woken() {
        return test.app.state->helper_wake.wait_for(std::chrono::milliseconds(0));
    }
    // A job that ran to its end: no longer busy, knock_now set, the watcher woken, and exactly two
    // views sent, busy then idle.
    void expect_job_ended(const std::string& what) {
        EXPECT_FALSE(data().helper_busy) << what;
        EXPECT_TRUE(data().knock_now) << what;
        EXPECT_TRUE(watcher_woken()) << what;
        EXPECT_EQ(busy_views(), (std::vector<bool>{true, false})) << what;
    }
    // A job that was refused before it started: nothing flagged, no view sent, and neither the
    // token file nor settings.json written.
    void expect_nothing_started(const std::string& what) {
        EXPECT_FALSE(data().helper_busy) << what;
        EXPECT_FALSE(data().knock_now) << what;
        EXPECT_FALSE(watcher_woken()) << what;
        EXPECT_TRUE(test.shell.events().empty()) << what;
        EXPECT_FALSE(fs::exists(token_file())) << what;
        EXPECT_FALSE(fs::exists(root / "data/settings.json")) << what;
    }

    TempDir root;
    // PATH holds only bin for the bench's lifetime, so only the fake pkexec can be found. It is
    // built after root and restored before root is removed.
    ScopedEnv path{"PATH", (root / "bin").string()};
    testing::TestApp test;
};

TEST(HelperInstall, HandsOverTheTokenForTheRunOnlyAndSavesTheHelpersEmail) {
    Bench bench;
    bench.add_script("install.sh", recording_install_script);
    bench.root.write("data/helper-token", "left over\n");  // from an earlier failed run
    // The leftover file is open to all, yet the script records mode 600. So the install does not
    // reuse the old file's mode.
    fs::permissions(bench.token_file(), fs::perms::all);

    const auto result = helper_install(bench.test.app);
    ASSERT_TRUE(result.ok()) << result.error();
    // A base with a trailing slash gets "api/focus/" appended. The script receives three option
    // pairs, with the token file given by its full path.
    EXPECT_EQ(bench.recorded("args"), "--api-url\nhttps://api.zevra.example/api/focus/\n"
                                      "--token-file\n" +
                                          bench.token_file().string() + "\n--browser\nchrome\n");
    EXPECT_EQ(bench.recorded("mode"), "600\n");
    EXPECT_EQ(bench.recorded("token"), "tok.EN_~+/=-9\n");
    // The token file is deleted after the run, so the token is on disk only while the script runs.
    EXPECT_FALSE(fs::exists(bench.token_file()));
    EXPECT_EQ(bench.data().settings.helper_email, "dana@zevra.example");
    // The saved settings hold the emails and the server address, but never the token.
    EXPECT_EQ(bench.saved_settings(), (nlohmann::json{{"email", "dana@zevra.example"},
                                                       {"helper_email", "dana@zevra.example"},
                                                       {"api_url", "https://api.zevra.example/"}}));
    bench.expect_job_ended("success");
}

TEST(HelperInstall, ThatDidNotSucceedKeepsTheHelpersEmailAndRemovesTheTokenFile) {
    const struct {
        const char* what;
        const char* prompt;
        std::string script;
        std::string text;
    } cases[] = {
        {"prompt dismissed", prompt_dismissed, recording_install_script,
         "Cancelled. Nothing was changed."},
        {"script failed", prompt_that_runs,
         std::string(recording_install_script) +
             "echo 'Stopping the old helper' >&2\necho 'The blocker could not start.' >&2\n"
             "exit 1\n",
         "The blocker could not start."},
        {"script failed silently", prompt_that_runs, "exit 2\n", "The installer did not finish."},
        {"script's own 126, which the prompt program passes on", prompt_that_runs,
         std::string(recording_install_script) +
             "echo '/usr/local/libexec/zevra-focus: Permission denied' >&2\nexit 126\n",
         "/usr/local/libexec/zevra-focus: Permission denied"},
        {"prompt program refused", prompt_refused, recording_install_script,
         "Error executing command as another user: Not authorized"},
        {"no prompt program", nullptr, recording_install_script,
         "Could not start pkexec: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        Bench bench;
        if (c.prompt) {
            bench.set_prompt(c.prompt);
        } else {
            // With PATH limited to bin, removing the file leaves no prompt program; the start
            // error carries the system's message.
            fs::remove(bench.root / "bin/pkexec");
        }
        bench.add_script("install.sh", c.script);
        // A helper email set beforehand must survive every failure, and settings.json is never
        // written.
        bench.test.app.state->lock()->settings.helper_email = "earlier@zevra.example";

        const auto result = helper_install(bench.test.app);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.text) << c.what;
        EXPECT_FALSE(fs::exists(bench.token_file())) << c.what;
        EXPECT_EQ(bench.data().settings.helper_email, "earlier@zevra.example") << c.what;
        EXPECT_FALSE(fs::exists(bench.root / "data/settings.json")) << c.what;
        // Even failed runs end the job properly: busy then idle, with the watcher woken.
        bench.expect_job_ended(c.what);
    }
}

TEST(HelperInstall, RefusesBeforeTheJobWhatCannotBeHandedToTheScript) {
    const struct {
        const char* what;
        std::optional<std::string> token;
        std::string api_base;
        bool script;
        std::string text;
    } cases[] = {
        {"signed out", std::nullopt, "https://api.zevra.example", true, "Sign in first."},
        {"server with a space", "tok", "https://api.zevra.example/a b", true,
         "The server address is not one the installer can be given."},
        {"server with a quote", "tok", "https://api.zevra.example/a'b", true,
         "The server address is not one the installer can be given."},
        {"server of 513 bytes", "tok", "https://" + std::string(494, 'a'), true,
         "The server address is not one the installer can be given."},
        {"no install script", "tok", "https://api.zevra.example", false,
         "This copy of Zevra has no helper installer inside it."},
    };
    for (const auto& c : cases) {
        Bench bench;
        if (c.script) bench.add_script("install.sh", recording_install_script);
        {
            auto locked = bench.test.app.state->lock();
            locked->token = c.token;
            locked->api_base = c.api_base;
        }
        const auto result = helper_install(bench.test.app);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.text) << c.what;
        // The script never ran, since it would have written install.sh.args.
        EXPECT_FALSE(fs::exists(bench.root / "resources/helper/install.sh.args")) << c.what;
        bench.expect_nothing_started(c.what);
    }
}

TEST(HelperInstall, ABadTokenEndsTheJobWithoutATokenFile) {
    // An empty token, one with a space, and 513 bytes: each starts the job (busy then idle) but
    // stops before the data folder is created.
    for (const std::string& token : std::vector<std::string>{"", "two words", std::string(513, 't')}) {
        Bench bench;
        bench.add_script("install.sh", recording_install_script);
        bench.test.app.state->lock()->token = token;
        const auto result = helper_install(bench.test.app);
        ASSERT_FALSE(result.ok()) << token;
        EXPECT_EQ(result.error(), "Sign out and sign in again, then retry.") << token;
        EXPECT_FALSE(fs::exists(bench.root / "data")) << token;  // nothing was touched
        EXPECT_FALSE(fs::exists(bench.root / "resources/helper/install.sh.args")) << token;
        bench.expect_job_ended(token);
    }
}

TEST(HelperRemove, ForgetsTheHelpersEmailOnlyWhenTheRemovalSucceeded) {
    Bench bench;
    // The uninstall script records how many arguments it got.
    bench.add_script("uninstall.sh", "printf '%s' \"$#\" > \"$0.count\"\n");
    bench.test.app.state->lock()->settings.helper_email = "dana@zevra.example";

    // The same bench runs twice: first dismissed, keeping the email, then with a prompt that runs.
    bench.set_prompt(prompt_dismissed);
    const auto dismissed = helper_remove(bench.test.app);
    ASSERT_FALSE(dismissed.ok());
    EXPECT_EQ(dismissed.error(), "Cancelled. Nothing was changed.");
    EXPECT_EQ(bench.data().settings.helper_email, "dana@zevra.example");
    bench.expect_job_ended("dismissed");

    bench.set_prompt(prompt_that_runs);
    const auto removed = helper_remove(bench.test.app);
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(bench.root.read("resources/helper/uninstall.sh.count"), "0");  // no arguments
    // Only a successful removal clears the helper email, and the saved settings no longer hold it.
    EXPECT_EQ(bench.data().settings.helper_email, std::nullopt);
    EXPECT_EQ(bench.saved_settings(), (nlohmann::json{{"email", "dana@zevra.example"},
                                                       {"api_url", "https://api.zevra.example/"}}));
    // Two jobs, each sending a busy view and then an idle view.
    EXPECT_EQ(bench.busy_views(), (std::vector<bool>{true, false, true, false}));
}

TEST(HelperRemove, WithoutTheScriptStartsNothing) {
    Bench bench;
    bench.add_script("install.sh", recording_install_script);  // only the other script
    const auto result = helper_remove(bench.test.app);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "This copy of Zevra has no helper installer inside it.");
    bench.expect_nothing_started("no uninstall.sh");
}

TEST(HelperCommand, GivesTheLineToRunByHand) {
    Bench bench;
    // Asked before any script exists.
    const auto missing = helper_command(bench.test.app, "install");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "This copy of Zevra has no helper installer inside it.");

    bench.add_script("install.sh", "");
    bench.add_script("uninstall.sh", "");
    bench.test.app.state->lock()->token.reset();  // no sign-in needed
    const std::string helper = (bench.root / "resources/helper").string();
    // Every word is single-quoted, and the script is run by /bin/bash.
    const std::string install_line = "'/bin/bash' '" + helper +
                                     "/install.sh' '--api-url' "
                                     "'https://api.zevra.example/api/focus/' '--token-file' '" +
                                     bench.token_file().string() + "' '--browser' 'chrome'";
    // Any action other than exactly "remove", including "REMOVE" and an empty one, gets the
    // install line.
    for (const char* action : {"install", "repair", "REMOVE", ""}) {
        const auto line = helper_command(bench.test.app, action);
        ASSERT_TRUE(line.ok()) << action;
        EXPECT_EQ(*line, install_line) << action;
    }
    const auto remove_line = helper_command(bench.test.app, "remove");
    ASSERT_TRUE(remove_line.ok());
    EXPECT_EQ(*remove_line, "'/bin/bash' '" + helper + "/uninstall.sh'");
    // Giving the line writes no token file and sends no view.
    EXPECT_FALSE(fs::exists(bench.token_file()));
    EXPECT_TRUE(bench.test.shell.events().empty());
}

// The scripts are looked at again each time they are offered or run: a folder
// that others came to be able to write since the start makes them unused.
TEST(HelperScripts, ThatOthersCouldHaveChangedAreNeitherOfferedNorRun) {
    const struct {
        const char* what;
        void (*spoil)(const fs::path& resources);
        bool needs_root = false;
    } cases[] = {
        {"the helper folder writable by others",
         [](const fs::path& r) {
             fs::permissions(r / "helper", fs::perms::others_write, fs::perm_options::add);
         }},
        // Only root may give a folder to a group it is not in.
        {"the resource folder writable by a group that is not the owner's own",
         [](const fs::path& r) {
             fs::permissions(r, fs::perms::group_write, fs::perm_options::add);
             // lchown changes the group of r itself without following a link; -1 keeps the owner.
             ASSERT_EQ(::lchown(r.c_str(), -1, nogroup), 0);
         },
         true},
        {"the helper folder a link",
         [](const fs::path& r) {
             fs::rename(r / "helper", r / "real-helper");
             // The relative link resolves inside resources, so the scripts are still reachable;
             // being a link is the only change.
             fs::create_directory_symlink("real-helper", r / "helper");
         }},
    };
    for (const auto& c : cases) {
        // Skipped unless running as root; the printout shows the skip in the output.
        if (c.needs_root && ::geteuid() != 0) {
            std::printf("%s: left out, it needs root\n", c.what);
            continue;
        }
        Bench bench;
        bench.add_script("install.sh", recording_install_script);
        bench.add_script("uninstall.sh", "printf '%s' \"$#\" > \"$0.count\"\n");
        // Before the spoiling the line is offered, so the refusal afterwards comes from the change
        // and not from the setup.
        ASSERT_TRUE(helper_command(bench.test.app, "install").ok()) << c.what;
        c.spoil(bench.root / "resources");

        const std::string no_installer = "This copy of Zevra has no helper installer inside it.";
        for (const char* action : {"install", "remove"}) {
            const auto line = helper_command(bench.test.app, action);
            ASSERT_FALSE(line.ok()) << c.what << ": " << action;
            EXPECT_EQ(line.error(), no_installer) << c.what << ": " << action;
        }
        // Runs both jobs through function pointers, expecting the same refusal from each.
        for (auto* job : {&helper_install, &helper_remove}) {
            const auto result = job(bench.test.app);
            ASSERT_FALSE(result.ok()) << c.what;
            EXPECT_EQ(result.error(), no_installer) << c.what;
        }
        EXPECT_FALSE(fs::exists(bench.root / "resources/helper/install.sh.args")) << c.what;
        EXPECT_FALSE(fs::exists(bench.root / "resources/helper/uninstall.sh.count")) << c.what;
        bench.expect_nothing_started(c.what);
    }
}

// A script whose path is not valid UTF-8 is not offered, and not run: the line
// run would name the path with U+FFFD in place of the byte, a folder anyone
// could have made beside the real one in a folder all may write, as /tmp.
TEST(HelperScripts, ThoseWhosePathIsNotUtf8AreNeitherOfferedNorRunNorTheirTwin) {
    Bench bench;
    const fs::path own = bench.root / "zevra-\xe9";
    const fs::path twin = bench.root / "zevra-\xef\xbf\xbd";  // U+FFFD in place of 0xE9
    const std::string record_run =
        "printf '%s\\n' \"$0\" >> " + (bench.root / "ran").string() + "\n";
    for (const auto& folder : {own, twin}) {
        // write takes a path under the root, so the folder is made relative to it.
        const auto helper = folder.lexically_relative(bench.root.path()) / "helper";
        for (const char* name : {"install.sh", "uninstall.sh"}) {
            bench.root.write((helper / name).string(), record_run);
        }
    }
    // Resources point at the folder whose name is not UTF-8, while its twin holds scripts as well.
    bench.test.shell.resources = own;

    const std::string no_installer = "This copy of Zevra has no helper installer inside it.";
    for (const char* action : {"install", "remove"}) {
        const auto line = helper_command(bench.test.app, action);
        // A line that is offered gets the prefix "offered", so the mismatch shows in the failure
        // message.
        EXPECT_EQ(line.ok() ? "offered " + *line : line.error(), no_installer) << action;
    }
    for (auto* job : {&helper_install, &helper_remove}) {
        const auto result = job(bench.test.app);
        EXPECT_EQ(result.ok() ? "ran" : result.error(), no_installer);
    }
    // "ran" is read only for the failure message.
    EXPECT_FALSE(fs::exists(bench.root / "ran")) << "ran:\n" << bench.root.read("ran");
    bench.expect_nothing_started("a path that is not UTF-8");
}

// The line that runs the install script names the token file too, and as
// text: a data folder whose path is not valid UTF-8 would be spelt with
// U+FFFD, a folder anyone could have made beside it, holding a token of
// their own.
TEST(HelperScripts, AreNotInstalledWhereTheTokenFilesPathIsNotUtf8) {
    Bench bench;
    bench.add_script("install.sh", recording_install_script);
    bench.add_script("uninstall.sh", "");
    const fs::path own = bench.root / "data-\xe9";
    bench.root.write("data-\xef\xbf\xbd/helper-token", "planted\n");  // its U+FFFD twin
    // The data folder is set to a name that is not UTF-8 and does not exist yet.
    bench.test.app.state->lock()->data_dir = own;

    const std::string no_installer = "This copy of Zevra has no helper installer inside it.";
    const auto line = helper_command(bench.test.app, "install");
    EXPECT_EQ(line.ok() ? "offered " + *line : line.error(), no_installer);
    const auto result = helper_install(bench.test.app);
    EXPECT_EQ(result.ok() ? "ran" : result.error(), no_installer);
    EXPECT_FALSE(fs::exists(bench.root / "resources/helper/install.sh.args"));
    // The refused install did not create the data folder.
    EXPECT_FALSE(fs::exists(own));
    bench.expect_nothing_started("a token file path that is not UTF-8");

    // The removal line is still given, because it names no token file.
    EXPECT_TRUE(helper_command(bench.test.app, "remove").ok()) << "the removal names no token";
}

}  // namespace
}  // namespace zevra
