#include "helper/install/root_file_trust.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <iterator>

#include "util/os_error.h"
#include "util/unicode.h"

namespace zevra {
namespace {

// One entry on the way to the file, as far as trust goes: a fault it shows
// by itself, or the question its group write bit raises.
struct Step {
    std::filesystem::path path;
    std::optional<std::string> fault;
    std::optional<GroupQuestion> group_writes;
};

// A fault of an entry writable by its group, when it has an access list.
// With an access list the group bits are its mask: the most that any user or
// group it names may do, not what the owning group may. Nothing when it has
// none, or its file system keeps none.
std::optional<std::string> access_list_fault(const std::filesystem::path& path) {
    if (::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) {
        return std::string("has an access list that grants write");
    }
    if (errno == ENODATA || errno == ENOTSUP) return std::nullopt;
    return "cannot be read: " + os_error_text(errno);
}

Step look_at(const std::filesystem::path& path, bool is_file, uid_t user) {
    const auto fault = [&](std::string reason) { return Step{path, std::move(reason), {}}; };
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return fault("cannot be read: " + os_error_text(errno));
    if (S_ISLNK(entry.st_mode)) return fault("is a symbolic link");
    if (is_file && !S_ISREG(entry.st_mode)) return fault("is not a regular file");
    if (!is_file && !S_ISDIR(entry.st_mode)) return fault("is not a folder");
    if (entry.st_uid != 0 && entry.st_uid != user) {
        return fault("is owned by user " + std::to_string(entry.st_uid));
    }
    if (entry.st_mode & S_IWOTH) return fault("is writable by others");
    if (!(entry.st_mode & S_IWGRP)) return Step{path, {}, {}};
    if (auto reason = access_list_fault(path)) return fault(std::move(*reason));
    return Step{path, {}, GroupQuestion{entry.st_gid, entry.st_uid}};
}

// Whether the relative path goes down at least one step and only down.
bool is_plain_descent(const std::filesystem::path& relative) {
    if (relative.empty()) return false;
    for (const auto& step : relative) {
        if (step.empty() || step == "." || step == "..") return false;
    }
    return true;
}

// The entries from `top` down along `below`, up to the first that shows a
// fault by itself.
std::vector<Step> steps_down(const std::filesystem::path& top, const std::filesystem::path& below,
                             uid_t user) {
    // A trailing '/' would make lstat follow a link at the top.
    auto path = top.has_filename() ? top : top.parent_path();
    std::vector<Step> steps{look_at(path, false, user)};
    for (auto step = below.begin(); step != below.end() && !steps.back().fault; ++step) {
        path /= *step;
        steps.push_back(look_at(path, std::next(step) == below.end(), user));
    }
    return steps;
}

}  // namespace

std::optional<FileDistrust> root_file_distrust(const std::filesystem::path& file,
                                               const std::filesystem::path& top, uid_t user,
                                               const UserDatabaseReader& read_database) {
    if (!is_valid_utf8(file.native())) return FileDistrust{file, "is not named in UTF-8"};
    const auto below = file.lexically_relative(top);
    if (!is_plain_descent(below)) return FileDistrust{file, "is not inside " + top.string()};

    const auto steps = steps_down(top, below, user);
    std::vector<GroupQuestion> questions;
    for (const Step& step : steps) {
        if (step.group_writes) questions.push_back(*step.group_writes);
    }
    const UserDatabase database = questions.empty() ? UserDatabase{} : read_database(questions);
    for (const Step& step : steps) {
        if (step.fault) return FileDistrust{step.path, *step.fault};
        if (step.group_writes && !is_private_group(*step.group_writes, database)) {
            return FileDistrust{step.path, "is writable by its group"};
        }
    }
    return std::nullopt;
}

}  // namespace zevra
