#pragma once
// Why an install or removal of the helper did not succeed, and the one user
// text each reason gives.

#include <string>

#include "util/result.h"

namespace zevra {

struct InstallError {
    enum class Kind { ScriptMissing, BadToken, BadServer, Cancelled, Failed };
    Kind kind;
    std::string text;  // Failed only: its own complete sentence

    static InstallError failed(std::string text) { return {Kind::Failed, std::move(text)}; }
};

std::string install_error_text(const InstallError& error);

// What an install or removal job gives back: the script's trimmed standard
// output, or why it did not succeed.
using InstallOutcome = Expected<std::string, InstallError>;

}  // namespace zevra
