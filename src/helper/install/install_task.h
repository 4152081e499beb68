#pragma once
// The two blocking jobs behind the install and removal commands. Each runs on
// its command's worker and waits for the administrator prompt and the script.

#include <filesystem>
#include <string>

#include "helper/install/admin_script.h"
#include "helper/install/install_error.h"

namespace zevra {

struct InstallJob {
    std::filesystem::path data_dir;
    std::string token;
    std::string api_base;
    std::filesystem::path script;
};

// The one-shot hand-off file of the sign-in token, in the data folder.
std::filesystem::path helper_token_path(const std::filesystem::path& data_dir);

// Removes the hand-off file; a failure to remove is ignored. After every run,
// and at start-up for a file left by a run the app never saw end (it was
// killed while the script ran).
void remove_helper_token(const std::filesystem::path& data_dir);

// Checks the token, writes it to the hand-off file (new, 0600) in the data
// folder with its links resolved, makes sure nobody else could put another
// file in its place (`root_file_distrust` from that folder down), runs the
// install script with its arguments and removes the file again.
InstallOutcome install_task(InstallJob job, const std::string& program = admin_program);

// Runs the removal script, with no arguments.
InstallOutcome remove_task(std::filesystem::path script,
                           const std::string& program = admin_program);

}  // namespace zevra
