/*
 * Decides whether a script under `top` may be trusted by walking from `top` down to the script one
 * entry at a time and lstat-ing each entry. The top and every folder between must be folders, and
 * the last entry a regular file. Each must be owned by root or `user` and writable by no others,
 * and may be group-writable only where `owner_alone` accepts its group and owner. The first entry
 * that fails is returned with its reason; nothing means the whole way passed.
 */
#include "helper/install/script_trust.h"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>

#include "util/os_error.h"
#include "util/unicode.h"

namespace zevra {
namespace {

// Why one step of the way is not safe; nothing when it is.
std::optional<std::string> entry_distrust(const std::filesystem::path& path, bool is_script,
                                          uid_t user, const GroupOwnerAlone& owner_alone) {
    struct stat entry {};
    // lstat, not stat: a symbolic link is reported as itself, so the next check can refuse it
    // instead of judging its target.
    if (::lstat(path.c_str(), &entry) != 0) return "cannot be read: " + os_error_text(errno);
    if (S_ISLNK(entry.st_mode)) return std::string("is a symbolic link");
    if (is_script && !S_ISREG(entry.st_mode)) return std::string("is not a regular file");
    if (!is_script && !S_ISDIR(entry.st_mode)) return std::string("is not a folder");
    if (entry.st_uid != 0 && entry.st_uid != user) {
        return "is owned by user " + std::to_string(entry.st_uid);
    }
    if (entry.st_mode & S_IWOTH) return std::string("is writable by others");
    if ((entry.st_mode & S_IWGRP) && !owner_alone(entry.st_gid, entry.st_uid)) {
        return std::string("is writable by its group");
    }
    return std::nullopt;
}

// Whether the relative path goes down at least one step and only down.
bool is_plain_descent(const std::filesystem::path& relative) {
    if (relative.empty()) return false;
    for (const auto& step : relative) {
        // An empty relative path means the script is the top itself; a ".." step means it lies
        // outside, as /a/c under /a/b gives ../c.
        if (step.empty() || step == "." || step == "..") return false;
    }
    return true;
}

}  // namespace

std::optional<ScriptDistrust> script_distrust(const std::filesystem::path& script,
                                              const std::filesystem::path& top, uid_t user,
                                              const GroupOwnerAlone& owner_alone) {
    if (!is_valid_utf8(script.native())) return ScriptDistrust{script, "is not named in UTF-8"};
    const auto below = script.lexically_relative(top);
    if (!is_plain_descent(below)) return ScriptDistrust{script, "is not inside " + top.string()};
    // A trailing '/' would make lstat follow a link at the top.
    auto path = top.has_filename() ? top : top.parent_path();
    if (auto reason = entry_distrust(path, false, user, owner_alone)) {
        return ScriptDistrust{path, *reason};
    }
    for (auto step = below.begin(); step != below.end(); ++step) {
        path /= *step;
        const bool is_script = std::next(step) == below.end();
        if (auto reason = entry_distrust(path, is_script, user, owner_alone)) {
            return ScriptDistrust{path, *reason};
        }
    }
    return std::nullopt;
}

}  // namespace zevra
