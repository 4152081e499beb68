// The administrator-script runner against small fake prompt programs and
// fixture scripts in a temporary folder.

#include "helper/install/admin_script.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void write_program(const TempDir& dir, const std::string& name, const std::string& text) {
    dir.write(name, text);
    fs::permissions(dir / name, fs::perms::owner_all);
}

TEST(ShellQuote, QuotesEveryWordAndEscapesSingleQuotes) {
    EXPECT_EQ(shell_quote("/opt/Zevra/helper/install.sh", {}),
              "'/bin/bash' '/opt/Zevra/helper/install.sh'");
    EXPECT_EQ(shell_quote("/tmp/it's/install.sh", {"--api-url", "a b", "''", "$HOME"}),
              "'/bin/bash' '/tmp/it'\\''s/install.sh' '--api-url' 'a b' ''\\'''\\''' '$HOME'");
    EXPECT_EQ(shell_quote("/tmp/bad\xff/x.sh", {}), "'/bin/bash' '/tmp/bad\uFFFD/x.sh'");
}

TEST(AdminErrorMessage, IsTheLastLineOrNothing) {
    EXPECT_EQ(admin_error_message(""), std::nullopt);
    EXPECT_EQ(admin_error_message("one line"), "one line");
    // The prompt program's refusal: its reason, not the closing line.
    EXPECT_EQ(admin_error_message("Error executing command as another user: Not authorized\n\n"
                                  "This incident has been reported."),
              "Error executing command as another user: Not authorized");
    EXPECT_EQ(admin_error_message("This incident has been reported."),
              "This incident has been reported.");
    EXPECT_EQ(default_failure_text(std::nullopt), "The installer did not finish.");
    EXPECT_EQ(default_failure_text("Disk full."), "Disk full.");
}

// Runs the fixture script through the fake prompt program `prompt_body` and
// compares the outcome's text (a failure's user text, or the output).
TEST(RunAdminScript, EndsAsThePromptAndTheScriptDid) {
    const struct {
        const char* what;
        const char* prompt_body;  // the fake prompt program, after its #! line
        const char* script_body;
        bool ok;
        std::string text;
    } cases[] = {
        {"runs the line and gives the trimmed output", "exec \"$@\"\n",
         "printf '  installed for %s \\n\\n' \"$1\"\n", true, "installed for a'b"},
        {"output that is not UTF-8", "exec \"$@\"\n", "printf 'ok\\377'\n", true, "ok\uFFFD"},
        {"dismissed prompt",
         "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
         "exit 0\n", false, "Cancelled. Nothing was changed."},
        {"refusal of the prompt program",
         "echo 'Error executing command as another user: Not authorized' >&2\necho >&2\n"
         "echo 'This incident has been reported.' >&2\nexit 127\n",
         "exit 0\n", false, "Error executing command as another user: Not authorized"},
        {"script's own 126, passed on by the prompt program", "exec \"$@\"\n",
         "echo 'install.sh: line 9: /usr/local/libexec/zevra-focus: Permission denied' >&2\n"
         "exit 126\n",
         false, "install.sh: line 9: /usr/local/libexec/zevra-focus: Permission denied"},
        {"script's own 126 without a word", "exec \"$@\"\n", "exit 126\n", false,
         "The installer did not finish."},
        {"script failing with lines", "exec \"$@\"\n",
         "echo 'copying files' >&2\necho 'The blocker could not start.  ' >&2\necho '' >&2\n"
         "exit 3\n",
         false, "The blocker could not start."},
        {"script failing without a word", "exec \"$@\"\n", "echo 'all good'\nexit 1\n", false,
         "The installer did not finish."},
        {"script reads no input", "exec \"$@\"\n", "read -r line || echo 'no input'\n", true,
         "no input"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_program(dir, "pkexec", std::string("#!/bin/sh\n") + c.prompt_body);
        dir.write("helper/install.sh", c.script_body);
        const auto outcome =
            run_admin_script(dir / "helper/install.sh", {"a'b"}, (dir / "pkexec").string());
        ASSERT_EQ(outcome.ok(), c.ok) << c.what;
        EXPECT_EQ(c.ok ? outcome.value() : install_error_text(outcome.error()), c.text) << c.what;
    }
}

TEST(RunAdminScript, HandsThePromptProgramTheShownCommandLine) {
    TempDir dir;
    write_program(dir, "pkexec",
                  "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\n' \"$word\"; done > \"$0.args\"\n"
                  "exec \"$@\"\n");
    dir.write("it's/install.sh", "printf '%s|' \"$@\"\n");
    const std::vector<std::string> words{"--api-url", "https://x.test/api/focus/", "two words"};
    const auto outcome = run_admin_script(dir / "it's/install.sh", words, (dir / "pkexec").string());
    ASSERT_TRUE(outcome.ok()) << install_error_text(outcome.error());
    EXPECT_EQ(outcome.value(), "--api-url|https://x.test/api/focus/|two words|");
    // The prompt shows the command line the page offers to copy.
    const std::string shown = shell_quote(dir / "it's/install.sh", words);
    EXPECT_EQ(dir.read("pkexec.args"), "/bin/sh\n-c\n" + admin_shell_line(shown) + "\n");
    EXPECT_TRUE(admin_shell_line(shown).starts_with(shown + ";"));
}

// Words a shell would otherwise expand, split, unquote or take as options;
// the script must receive each byte for byte.
const std::vector<std::string> hostile_words{
    "$HOME", "$(id)", "`id`", "*", "~", "!1", "a;b&&c|d",              // expansions, operators
    "say \"hi\"", "it's", "'", "''\\'", "back\\slash", "\\", "%s\\0",  // quotes, backslashes
    "two\nlines", "end\n", " spaced  out ", "",                         // white space, nothing
    "-e", "--help"};                                                  // options

// A script that writes the words it received, each followed by a NUL, next to
// itself, and ends with `status`.
void write_recording_script(const TempDir& dir, const std::string& name, int status) {
    dir.write(name, "printf '%s\\0' \"$@\" > \"${0%/*}/received\"\nexit " +
                        std::to_string(status) + "\n");
}

std::string nul_terminated(const std::vector<std::string>& words) {
    std::string bytes;
    for (const auto& word : words) bytes += word + '\0';
    return bytes;
}

// A folder name that needs quoting itself.
constexpr const char* hostile_folder = "it's \"$HOME\" \\ -x\n";

TEST(ShellQuote, TheShownLineRunsByHandWithEveryWordIntact) {
    TempDir dir;
    const std::string script = std::string(hostile_folder) + "/install.sh";
    write_recording_script(dir, script, 0);
    const std::string shown = shell_quote(dir / script, hostile_words);
    // As a person pasting the line into a shell: std::system runs `/bin/sh -c`.
    const int status = std::system(shown.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(dir.read(std::string(hostile_folder) + "/received"), nul_terminated(hostile_words));
}

// The prompt program's `/bin/sh -c` form passes the same words, and still
// tells the script's own 126 from a dismissed prompt.
TEST(RunAdminScript, PassesHostileWordsByteForByte) {
    for (const int status : {0, 126}) {
        TempDir dir;
        write_program(dir, "pkexec", "#!/bin/sh\nexec \"$@\"\n");
        const std::string script = std::string(hostile_folder) + "/install.sh";
        write_recording_script(dir, script, status);
        const auto outcome =
            run_admin_script(dir / script, hostile_words, (dir / "pkexec").string());
        EXPECT_EQ(dir.read(std::string(hostile_folder) + "/received"),
                  nul_terminated(hostile_words))
            << status;
        if (status == 0) {
            EXPECT_TRUE(outcome.ok()) << install_error_text(outcome.error());
        } else {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(install_error_text(outcome.error()), "The installer did not finish.");
        }
    }
}

TEST(RunAdminScript, NeedsTheScriptAndThePromptProgram) {
    TempDir dir;
    fs::create_directories(dir / "helper/install.sh");
    const auto folder = run_admin_script(dir / "helper/install.sh", {}, "/bin/true");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(install_error_text(folder.error()),
              "This copy of Zevra has no helper installer inside it.");

    dir.write("helper/uninstall.sh", "exit 0\n");
    const auto no_program =
        run_admin_script(dir / "helper/uninstall.sh", {}, (dir / "no-such-pkexec").string());
    ASSERT_FALSE(no_program.ok());
    EXPECT_EQ(install_error_text(no_program.error()),
              "Could not start pkexec: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zevra
