#pragma once
// Runs a helper script as root behind the system's administrator prompt:
// `pkexec /bin/sh -c <command line>`, where the command line is the one
// `shell_quote` builds (the same line the page offers to copy).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helper/install/install_error.h"

namespace zevra {

// The program that shows the prompt and runs the command line as root; it is
// looked up on PATH.
inline constexpr const char* admin_program = "pkexec";

// The prompt program's exit status when the user dismissed the prompt. The
// program passes the command's own status on too, so the command line it runs
// turns a script's own 126 into a plain failure (`admin_shell_line`).
inline constexpr int admin_prompt_dismissed = 126;

// The shell command line that runs the script with bash: every word in single
// quotes ('it'\''s' for it's), joined with one space.
std::string shell_quote(const std::filesystem::path& script, const std::vector<std::string>& words);

// What the prompt program's shell runs: the command line, then its status
// passed on, except that the script's own 126 becomes 1. The command line
// itself stays the one a person can run by hand.
std::string admin_shell_line(const std::string& command_line);

// The text, or "The installer did not finish." when there is none.
std::string default_failure_text(const std::optional<std::string>& text);

// The failure text of a script run that failed: the last line of its standard
// error text (already trimmed), or nothing when that is empty. The prompt
// program's refusal ends with a line that only says the incident was
// reported; the line before it, which gives the reason, is taken instead.
std::optional<std::string> admin_error_message(const std::string& error_text);

// Runs the script with its words through `program` and waits for it (which
// may take minutes, while the user answers the prompt). Gives the trimmed
// standard output on success.
InstallOutcome run_admin_script(const std::filesystem::path& script,
                                const std::vector<std::string>& words,
                                const std::string& program = admin_program);

}  // namespace zevra
