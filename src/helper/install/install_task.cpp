#include "helper/install/install_task.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "helper/install/install_args.h"
#include "helper/install/installed_browsers.h"
#include "helper/install/root_file_trust.h"
#include "util/os_error.h"

namespace zevra {
namespace {

InstallError not_prepared(int error_number) {
    return InstallError::failed("Could not prepare the install: " + os_error_text(error_number));
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates the token file afresh, readable by its owner only, holding the
// token and one line feed. Gives 0, or the error number; a file that could not
// be written whole is removed again, so no part of the token stays behind.
int write_token_file(const std::filesystem::path& path, const std::string& token) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const bool written = write_all(fd, token) && write_all(fd, "\n");
    const int error = errno;
    ::close(fd);
    if (!written) {
        std::filesystem::remove(path, ignored);
        return error;
    }
    return 0;
}

// Removes the hand-off file when it goes out of scope.
struct TokenRemovedAtExit {
    std::filesystem::path data_dir;
    ~TokenRemovedAtExit() { remove_helper_token(data_dir); }
};

}  // namespace

std::filesystem::path helper_token_path(const std::filesystem::path& data_dir) {
    return data_dir / "helper-token";
}

void remove_helper_token(const std::filesystem::path& data_dir) {
    std::error_code ignored;
    std::filesystem::remove(helper_token_path(data_dir), ignored);
}

InstallOutcome install_task(InstallJob job, const std::string& program) {
    if (!is_fit_token(job.token)) return InstallError{InstallError::Kind::BadToken, {}};

    std::error_code error;
    std::filesystem::create_directories(job.data_dir, error);
    if (error) return not_prepared(error.value());
    // Written, checked and named to root by one path without links.
    job.data_dir = std::filesystem::canonical(job.data_dir, error);
    if (error) return not_prepared(error.value());

    const auto token_file = helper_token_path(job.data_dir);
    if (const int write_error = write_token_file(token_file, job.token); write_error != 0) {
        return not_prepared(write_error);
    }

    // The file goes as soon as the script's run has ended, however it ended.
    const TokenRemovedAtExit removed_after_the_run{job.data_dir};
    // Root reads it by that path: nobody else may be able to put another there.
    if (const auto distrust = root_file_distrust(token_file, job.data_dir, ::geteuid())) {
        return InstallError::failed("Could not prepare the install: " + distrust->path.string() +
                                    " " + distrust->reason);
    }
    const auto words = install_args(job.api_base, token_file, installed_browsers());
    return run_admin_script(job.script, words, program);
}

InstallOutcome remove_task(std::filesystem::path script, const std::string& program) {
    return run_admin_script(script, {}, program);
}

}  // namespace zevra
