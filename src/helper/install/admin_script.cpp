#include "helper/install/admin_script.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "helper/install/helper_script.h"
#include "util/os_error.h"
#include "util/unique_fd.h"
#include "util/unicode.h"

namespace zevra {
namespace {

// The last line of the prompt program's refusal, after the line that says why.
constexpr std::string_view refusal_trailer = "This incident has been reported.";

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

// A pipe whose ends are not passed on to programs started later; a failure
// gives the error number.
int make_pipe(Pipe& pipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    pipe.read_end = UniqueFd(ends[0]);
    pipe.write_end = UniqueFd(ends[1]);
    return 0;
}

// Starts the program with the three pipes as its standard streams. The child
// gets SIGPIPE back at its default action (the app ignores it). Gives the
// process id, or the error number.
int spawn_with_pipes(const std::string& program, const std::vector<std::string>& arguments,
                     const Pipe& in, const Pipe& out, const Pipe& err, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write_end.get(), STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int error =
        ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads both pipes until the program has closed them. Gives 0, or the error
// number of a failed wait.
int collect_output(UniqueFd& out, UniqueFd& err, std::string& out_bytes, std::string& err_bytes) {
    std::array<pollfd, 2> watched{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    std::array<std::string*, 2> into{&out_bytes, &err_bytes};
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                watched[i].fd = -1;  // closed, or unreadable from now on
            }
        }
    }
    return 0;
}

// Waits for the program to end; gives its wait status, or the error number.
int wait_for_exit(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

std::string trimmed_text(const std::string& bytes) {
    return std::string(trim_white_space(replace_invalid_utf8(bytes)));
}

// The text before the last line feed and the line after it, each trimmed.
std::pair<std::string_view, std::string_view> split_last_line(std::string_view text) {
    const auto last_break = text.find_last_of('\n');
    if (last_break == std::string_view::npos) return {{}, trim_white_space(text)};
    return {trim_white_space(text.substr(0, last_break)),
            trim_white_space(text.substr(last_break + 1))};
}

void append_quoted(std::string& line, const std::string& word) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (const char c : word) {
        if (c == '\'') {
            line += "'\\''";
        } else {
            line += c;
        }
    }
    line += '\'';
}

}  // namespace

std::string shell_quote(const std::filesystem::path& script,
                        const std::vector<std::string>& words) {
    std::string line;
    append_quoted(line, "/bin/bash");
    append_quoted(line, replace_invalid_utf8(script.native()));
    for (const auto& word : words) append_quoted(line, word);
    return line;
}

std::string admin_shell_line(const std::string& command_line) {
    return command_line + "; status=$?; [ \"$status\" -ne 126 ] || status=1; exit \"$status\"";
}

std::string default_failure_text(const std::optional<std::string>& text) {
    return text ? *text : "The installer did not finish.";
}

std::optional<std::string> admin_error_message(const std::string& error_text) {
    if (error_text.empty()) return std::nullopt;
    auto [before, last] = split_last_line(error_text);
    if (last == refusal_trailer && !before.empty()) last = split_last_line(before).second;
    return std::string(last);
}

InstallOutcome run_admin_script(const std::filesystem::path& script,
                                const std::vector<std::string>& words,
                                const std::string& program) {
    if (!is_helper_script(script)) return InstallError{InstallError::Kind::ScriptMissing, {}};
    const std::vector<std::string> arguments{program, "/bin/sh", "-c",
                                             admin_shell_line(shell_quote(script, words))};

    Pipe in, out, err;
    pid_t pid = 0;
    int error = make_pipe(in);
    if (error == 0) error = make_pipe(out);
    if (error == 0) error = make_pipe(err);
    if (error == 0) error = spawn_with_pipes(program, arguments, in, out, err, pid);
    if (error != 0) return InstallError::failed("Could not start pkexec: " + os_error_text(error));

    // The child holds its own copies; closing ours lets each pipe end when
    // the program is done with it. The script reads nothing: its input ends
    // at once.
    in.read_end.reset();
    in.write_end.reset();
    out.write_end.reset();
    err.write_end.reset();

    std::string out_bytes, err_bytes;
    const int collect_error = collect_output(out.read_end, err.read_end, out_bytes, err_bytes);
    out.read_end.reset();
    err.read_end.reset();
    int status = 0;
    const int wait_error = wait_for_exit(pid, status);
    if (collect_error != 0 || wait_error != 0) {
        return InstallError::failed("The installer did not finish: " +
                                    os_error_text(collect_error != 0 ? collect_error : wait_error));
    }

    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return trimmed_text(out_bytes);
    if (WIFEXITED(status) && WEXITSTATUS(status) == admin_prompt_dismissed) {
        return InstallError{InstallError::Kind::Cancelled, {}};
    }
    return InstallError::failed(default_failure_text(admin_error_message(trimmed_text(err_bytes))));
}

}  // namespace zevra
