#pragma once
// Knocking on the helper's socket: one hello, one short answer, everything
// bounded by one deadline.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.h"

namespace zevra {

// The helper's answer to the hello.
struct KnockReply {
    bool ok = false;  // false when absent or not a boolean
    std::optional<std::string> why;
    std::optional<std::string> version;
    bool operator==(const KnockReply&) const = default;
};

// What the knock did.
namespace knock_outcome {
struct NotKnocked {};
struct NoSocket {};  // the socket path is not in the file system
struct NotListening {
    std::string text;
};
struct BadReply {};  // the answer is not one JSON object
struct Failed {
    std::string text;
};
struct Answered {
    KnockReply reply;
};
}  // namespace knock_outcome

using KnockOutcome =
    std::variant<knock_outcome::NotKnocked, knock_outcome::NoSocket, knock_outcome::NotListening,
                 knock_outcome::BadReply, knock_outcome::Failed, knock_outcome::Answered>;

// The longest socket path the app uses, its terminating NUL included: the
// address field of the smallest common Unix-domain socket address.
inline constexpr std::size_t socket_path_limit = 104;

// The time the helper gets to accept, take the hello and answer.
inline constexpr std::chrono::milliseconds knock_deadline{2000};

// Knocks on the socket at `path`: connects, sends the hello and reads the
// answer, all within `deadline` of the moment the path was found. Never
// blocks longer; every failure is in the outcome.
KnockOutcome knock_socket(const std::filesystem::path& path,
                          std::chrono::milliseconds deadline = knock_deadline);

// Writes the hello whole on the connected socket `fd`; the error of a failed
// write otherwise.
Result<void> send_hello(int fd);

// The helper's answer read as one JSON object.
KnockOutcome read_knock_reply(std::string_view bytes);

}  // namespace zevra
