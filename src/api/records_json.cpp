/*
 * Reads parsed JSON into the records of records.h, with one reader per record, and exposes them
 * through the read_record specialisations. A record may come as an object keyed by field name or
 * as a positional array in field order; record_members turns either form into one pointer per
 * field. Field readers keep defaults for absent members and fail on a wrong type. Any failure
 * makes the whole record nothing, so a partly valid answer is never returned.
 */
#include "api/records_json.h"

#include "util/json_document.h"
#include "util/json_integer.h"

#include <array>
#include <cstdint>

namespace zevra {
namespace {

using nlohmann::json;

// The members of one record in the order of its fields: the JSON value given
// for each field, or a null pointer when the field is absent. Nothing when the
// value is neither an object nor an array, or is an array that is too long.
template <std::size_t N>
std::optional<std::array<const json*, N>> record_members(const json& value,
                                                         const std::array<const char*, N>& keys) {
    // Value-initialised, so every pointer starts null, which means absent.
    std::array<const json*, N> members{};
    if (value.is_object()) {
        for (std::size_t i = 0; i < N; ++i) {
            const auto found = value.find(keys[i]);
            // Keys other than the listed ones are ignored: with keys email and name,
            // {"email":"a","x":1} gives a pointer to "a" and then a null pointer.
            if (found != value.end()) members[i] = &*found;
        }
        return members;
    }
    // An array shorter than N leaves the trailing fields absent, so ["a"] read as a User gives
    // email "a" and an empty name; a longer array is rejected.
    if (value.is_array() && value.size() <= N) {
        for (std::size_t i = 0; i < value.size(); ++i) members[i] = &value[i];
        return members;
    }
    return std::nullopt;
}

// Each reader leaves the default in place when the member is absent and
// reports whether the member, when present, has the right type.

bool read_text(const json* member, std::string& out) {
    if (!member) return true;
    if (!member->is_string()) return false;
    out = member->get<std::string>();
    return true;
}

bool read_optional_text(const json* member, std::optional<std::string>& out) {
    // JSON null counts as absent only for optional fields; read_text rejects a null member.
    if (!member || member->is_null()) return true;
    if (!member->is_string()) return false;
    out = member->get<std::string>();
    return true;
}

bool read_number(const json* member, double& out) {
    if (!member) return true;
    // Whether a member counts as a number is left to json_double; a member it rejects fails the
    // record.
    const auto value = json_double(*member);
    if (value) out = *value;
    return value.has_value();
}

bool read_optional_number(const json* member, std::optional<double>& out) {
    if (!member || member->is_null()) return true;
    // out is assigned even on failure, but the false return makes the caller drop the whole
    // record.
    out = json_double(*member);
    return out.has_value();
}

bool read_integer(const json* member, std::int64_t& out) {
    if (!member) return true;
    const auto value = json_int64(*member);
    if (value) out = *value;
    return value.has_value();
}

bool read_bool(const json* member, bool& out) {
    if (!member) return true;
    if (!member->is_boolean()) return false;
    out = member->get<bool>();
    return true;
}

bool read_texts(const json* member, std::vector<std::string>& out) {
    if (!member) return true;
    if (!member->is_array()) return false;
    // Built in a local vector, so out changes only when every element is a string.
    std::vector<std::string> texts;
    for (const auto& element : *member) {
        if (!element.is_string()) return false;
        texts.push_back(element.get<std::string>());
    }
    out = std::move(texts);
    return true;
}

template <class Record, class Reader>
bool read_list(const json* member, std::vector<Record>& out, Reader read) {
    if (!member) return true;
    if (!member->is_array()) return false;
    std::vector<Record> records;
    for (const auto& element : *member) {
        auto record = read(element);
        if (!record) return false;
        records.push_back(std::move(*record));
    }
    out = std::move(records);
    return true;
}

template <class Record, class Reader>
bool read_map(const json* member, std::map<std::string, Record>& out, Reader read) {
    if (!member) return true;
    if (!member->is_object()) return false;
    // No duplicate key can arise here, since the parsed object already holds one value per key.
    std::map<std::string, Record> records;
    for (const auto& [key, element] : member->items()) {
        auto record = read(element);
        if (!record) return false;
        records.emplace(key, std::move(*record));
    }
    out = std::move(records);
    return true;
}

template <class Record, class Reader>
bool read_optional_record(const json* member, std::optional<Record>& out, Reader read) {
    if (!member || member->is_null()) return true;
    // A failure in the nested reader leaves out empty and returns false.
    out = read(*member);
    return out.has_value();
}

std::optional<User> read_user(const json& value) {
    const auto m = record_members<2>(value, {"email", "name"});
    User user;
    if (m && read_text((*m)[0], user.email) && read_text((*m)[1], user.name)) return user;
    return std::nullopt;
}

std::optional<Credential> read_credential(const json& value) {
    const auto m = record_members<2>(value, {"token", "user"});
    // Unlike most fields, token and user must both be present; a missing one makes the credential
    // unreadable instead of defaulted.
    if (!m || !(*m)[0] || !(*m)[1]) return std::nullopt;
    Credential credential;
    auto user = read_user(*(*m)[1]);
    if (!user || !read_text((*m)[0], credential.token)) return std::nullopt;
    credential.user = std::move(*user);
    return credential;
}

std::optional<Session> read_session(const json& value) {
    const auto m = record_members<8>(value, {"id", "itemId", "itemTitle", "startedAt", "planned",
                                             "pausedMs", "pausedAt", "endedAt"});
    // startedAt is the one required Session field; the others fall back to their defaults.
    if (!m || !(*m)[3]) return std::nullopt;
    Session session;
    if (read_text((*m)[0], session.id) && read_optional_text((*m)[1], session.itemId) &&
        read_optional_text((*m)[2], session.itemTitle) && read_text((*m)[3], session.startedAt) &&
        read_number((*m)[4], session.planned) && read_number((*m)[5], session.pausedMs) &&
        read_optional_text((*m)[6], session.pausedAt) &&
        read_optional_text((*m)[7], session.endedAt)) {
        return session;
    }
    return std::nullopt;
}

std::optional<Guard> read_guard(const json& value) {
    const auto m = record_members<2>(value, {"id", "name"});
    Guard guard;
    if (m && read_text((*m)[0], guard.id) && read_text((*m)[1], guard.name)) return guard;
    return std::nullopt;
}

std::optional<Held> read_held(const json& value) {
    const auto m = record_members<2>(value, {"locked", "onDuty"});
    Held held;
    if (m && read_bool((*m)[0], held.locked) && read_bool((*m)[1], held.onDuty)) return held;
    return std::nullopt;
}

std::optional<FocusState> read_focus_state(const json& value) {
    const auto m = record_members<4>(value, {"now", "session", "guards", "held"});
    FocusState state;
    // Absent guards or held leave empty containers, so {} reads as a FocusState with no session,
    // guards or holds.
    if (m && read_optional_text((*m)[0], state.now) &&
        read_optional_record((*m)[1], state.session, read_session) &&
        read_list((*m)[2], state.guards, read_guard) && read_map((*m)[3], state.held, read_held)) {
        return state;
    }
    return std::nullopt;
}

std::optional<Me> read_me(const json& value) {
    const auto m = record_members<3>(value, {"email", "rev", "preferences"});
    Me me;
    if (!m || !read_text((*m)[0], me.email) || !read_integer((*m)[1], me.rev)) return std::nullopt;
    // Preferences are copied as any JSON value without checks; when absent they keep the default
    // null, and an explicit null is kept as null too.
    if ((*m)[2]) me.preferences = *(*m)[2];
    return me;
}

std::optional<Item> read_item(const json& value) {
    const auto m = record_members<7>(
        value, {"id", "title", "date", "start", "reminders", "done", "cancelled"});
    Item item;
    if (m && read_text((*m)[0], item.id) && read_text((*m)[1], item.title) &&
        read_optional_text((*m)[2], item.date) && read_optional_number((*m)[3], item.start) &&
        read_texts((*m)[4], item.reminders) && read_bool((*m)[5], item.done) &&
        read_optional_text((*m)[6], item.cancelled)) {
        return item;
    }
    return std::nullopt;
}

std::optional<Snapshot> read_snapshot(const json& value) {
    const auto m = record_members<2>(value, {"rev", "items"});
    Snapshot snapshot;
    std::map<std::string, Item> items;
    // Items arrive as an object keyed by string and are read into a map first; a single failing
    // item rejects the whole snapshot.
    if (!m || !read_integer((*m)[0], snapshot.rev) || !read_map((*m)[1], items, read_item)) {
        return std::nullopt;
    }
    // std::map iterates in ascending key order, so the items come out sorted by their keys, not in
    // answer order: keys "b" and "a" give the "a" item first.
    for (auto& [key, item] : items) snapshot.items.push_back(std::move(item));
    return snapshot;
}

}  // namespace

// Each specialisation gives api_request the reader for one record type.
template <>
std::optional<Credential> read_record<Credential>(const json& value) {
    return read_credential(value);
}

template <>
std::optional<FocusState> read_record<FocusState>(const json& value) {
    return read_focus_state(value);
}

template <>
std::optional<Me> read_record<Me>(const json& value) {
    return read_me(value);
}

template <>
std::optional<Snapshot> read_record<Snapshot>(const json& value) {
    return read_snapshot(value);
}

}  // namespace zevra
