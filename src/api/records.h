/*
 * Defines the plain value types that the service's answers are read into, each compared as a whole
 * with a defaulted ==. Credential nests a User. FocusState holds an optional Session, a list of
 * Guards and a map of Held values keyed by string. Snapshot holds Items at a revision number,
 * which Me also carries.
 */
#pragma once
// The records the service answers with. Plain values: read from parsed JSON
// (records_json.h), then copied around as a whole.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zevra {

struct User {
    std::string email;
    std::string name;
    bool operator==(const User&) const = default;
};

struct Credential {
    std::string token;
    User user;
    bool operator==(const Credential&) const = default;
};

struct Session {
    std::string id;
    // An absent or null member leaves each optional empty; a present member of the wrong type
    // makes the whole record unreadable.
    std::optional<std::string> itemId;
    std::optional<std::string> itemTitle;
    std::string startedAt;
    double planned = 0;
    double pausedMs = 0;
    std::optional<std::string> pausedAt;
    std::optional<std::string> endedAt;
    bool operator==(const Session&) const = default;
};

struct Guard {
    std::string id;
    std::string name;
    bool operator==(const Guard&) const = default;
};

struct Held {
    bool locked = false;
    bool onDuty = false;
    bool operator==(const Held&) const = default;
};

struct FocusState {
    std::optional<std::string> now;
    std::optional<Session> session;
    std::vector<Guard> guards;
    std::map<std::string, Held> held;
    bool operator==(const FocusState&) const = default;
};

struct Me {
    std::string email;
    // rev stays 0 when the answer omits it.
    std::int64_t rev = 0;
    nlohmann::json preferences;  // null when absent
    bool operator==(const Me&) const = default;
};

struct Item {
    std::string id;
    std::string title;
    std::optional<std::string> date;
    std::optional<double> start;
    std::vector<std::string> reminders;
    bool done = false;
    std::optional<std::string> cancelled;
    bool operator==(const Item&) const = default;
};

struct Snapshot {
    std::int64_t rev = 0;
    std::vector<Item> items;  // the answer's map keys are not kept
    bool operator==(const Snapshot&) const = default;
};

}  // namespace zevra
