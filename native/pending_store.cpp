/*
 * Turns the kept requests into the store's JSON text and back, and reads or replaces the store
 * file. Parsing is all or nothing: each element must be an object with string id, title, body and
 * url plus an integer at, and a single element that fails empties the whole result, so a caller
 * never acts on part of a damaged file.
 */
#include "pending_store.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "state/write_atomic.h"
#include "util/json_document.h"
#include "util/json_integer.h"
#include "util/read_file.h"

namespace zevra::native {
namespace {

// A member that is missing, or that holds something other than a string such as a number, counts
// as absent and is never converted.
std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::optional<StoredRequest> stored_request(const nlohmann::json& element) {
    if (!element.is_object()) return std::nullopt;
    auto id = string_member(element, "id");
    auto title = string_member(element, "title");
    auto body = string_member(element, "body");
    auto url = string_member(element, "url");
    // Checked with contains first, so an element without at gives nothing and never reaches
    // operator[] on a const object.
    const auto at = element.contains("at") ? json_int64(element["at"]) : std::nullopt;
    if (!id || !title || !body || !url || !at) return std::nullopt;
    return StoredRequest{{std::move(*id), std::move(*title), std::move(*body), std::move(*url)},
                         *at};
}

}  // namespace

std::string compose_pending_store(const std::vector<StoredRequest>& requests) {
    nlohmann::json list = nlohmann::json::array();
    for (const StoredRequest& stored : requests) {
        list.push_back({{"id", stored.request.id},
                        {"title", stored.request.title},
                        {"body", stored.request.body},
                        {"url", stored.request.url},
                        {"at", stored.second}});
    }
    // Text that is not UTF-8 is kept with replacement characters, as the
    // pending list shows it.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<StoredRequest> parse_pending_store(std::string_view text) {
    const auto document = parse_json_document(text);
    if (!document || !document->is_array()) return {};
    std::vector<StoredRequest> requests;
    for (const auto& element : *document) {
        auto stored = stored_request(element);
        // One bad element, e.g. {"id":"a"} with no title, returns an empty list even when the
        // elements before it parsed.
        if (!stored) return {};
        requests.push_back(std::move(*stored));
    }
    return requests;
}

std::vector<StoredRequest> read_pending_store(const std::filesystem::path& file) {
    const auto bytes = read_whole_file(file);
    // A file that cannot be read gives no requests, the same as a stored empty array.
    if (!bytes) return {};
    return parse_pending_store(*bytes);
}

void write_pending_store(const std::filesystem::path& file,
                         const std::vector<StoredRequest>& requests) {
    write_atomic(file, compose_pending_store(requests));
}

}  // namespace zevra::native
