#pragma once
// The helper's status file, `status.json`, as the app reads it.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zevra {

// One of the helper's guards; read and type-checked, not judged.
struct GuardLine {
    std::optional<std::string> id, name, wall, when, lock;
    std::optional<bool> holding, enforceable_here;
    std::optional<std::string> resting;
    bool operator==(const GuardLine&) const = default;
};

// A blocklist the helper holds locked.
struct HoldingLine {
    std::optional<std::string> id, name, until;
    bool operator==(const HoldingLine&) const = default;
};

// Every field is optional: a missing key and a null value both leave it absent.
struct HelperStatus {
    std::optional<std::string> version;
    std::optional<std::string> at;
    std::optional<std::string> boot_id;
    std::optional<bool> enforcing;
    std::optional<bool> online;
    std::optional<bool> stale;
    std::optional<std::string> policy_source;
    std::optional<std::string> last_fetch;
    std::optional<std::string> last_error;
    std::optional<bool> boot_id_reported;
    std::optional<std::string> boot_id_report_error;
    std::optional<std::string> boot_id_served;
    std::optional<bool> session;
    std::optional<std::vector<GuardLine>> guards;
    std::optional<std::vector<HoldingLine>> holding;
    std::optional<std::vector<std::string>> hosts;
    std::optional<std::vector<std::string>> browsers;
    std::optional<std::map<std::string, std::string>> heartbeats;  // bundle id → time text
    std::optional<std::vector<std::string>> notes;
    bool operator==(const HelperStatus&) const = default;
};

// How the status file was read.
namespace status_read {
struct Parsed {
    HelperStatus status;
};
struct Missing {};
struct Unreadable {
    std::string text;
};
struct Unparsable {
    std::string text;
};
}  // namespace status_read

using StatusRead = std::variant<status_read::Parsed, status_read::Missing,
                                status_read::Unreadable, status_read::Unparsable>;

// The status when it parsed, else nothing.
const HelperStatus* parsed_status(const StatusRead& read);

// `text` as a status record (an object by key or an array by position), or
// the JSON reader's description of what does not fit and where.
StatusRead parse_helper_status(std::string_view text);

// The most of the status file that is read. The helper writes a few hundred
// bytes; a larger file is left unread rather than held in memory.
inline constexpr std::size_t status_file_limit = std::size_t{1} << 20;

// Reads and parses the file at `path`: `Missing` when nothing is there,
// `Unreadable` when it cannot be read, is not a regular file (a named pipe
// is never waited on) or is larger than `status_file_limit`.
StatusRead read_status_file(const std::filesystem::path& path);

}  // namespace zevra
