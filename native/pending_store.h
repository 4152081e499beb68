#pragma once
// The file that keeps the module's scheduled requests across runs of the app:
// a compact JSON array of objects, one per request, in the order kept:
// [{"id":"…","title":"…","body":"…","url":"…","at":<Unix seconds>}].

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "notification_request.h"

namespace zevra::native {

// The file's name in the app's data folder.
inline constexpr std::string_view pending_store_name = "scheduled-notifications.json";

struct StoredRequest {
    NotificationRequest request;
    std::int64_t second = 0;  // when it is due, Unix seconds

    bool operator==(const StoredRequest&) const = default;
};

std::string compose_pending_store(const std::vector<StoredRequest>& requests);

// The requests of a well-formed text; nothing (an empty list) for anything
// else, so a damaged file loses its content rather than half of it.
std::vector<StoredRequest> parse_pending_store(std::string_view text);

// A file that is missing, unreadable, not a regular file or damaged reads as
// no requests.
std::vector<StoredRequest> read_pending_store(const std::filesystem::path& file);

// Replaces the file through the app's atomic write; a failure is ignored.
void write_pending_store(const std::filesystem::path& file,
                         const std::vector<StoredRequest>& requests);

}  // namespace zevra::native
