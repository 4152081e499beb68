/*
 * Reads the helper's status file into a HelperStatus and says why when it cannot. read_status_file
 * reads the file up to a size limit and keeps a missing file apart from other read errors.
 * parse_helper_status parses the text into a JSON tree and hands it to a StatusReader. The reader
 * fills each field in turn, stops at the first bad value, and keeps one message giving the path to
 * it. parsed_status returns the parsed status from any read, or null.
 */
#include "helper/knock/helper_status.h"

#include <algorithm>
#include <array>

#include "util/json_tree.h"
#include "util/read_file.h"

namespace zevra {
namespace {

using Shape = JsonTree::Shape;

// Names a value's JSON kind for error messages; any scalar that is not null, a boolean or a string
// is called a number.
std::string_view kind_of(const JsonTree& value) {
    switch (value.shape) {
        case Shape::array: return "a sequence";
        case Shape::object: return "a map";
        case Shape::scalar: break;
    }
    if (value.scalar.is_null()) return "null";
    if (value.scalar.is_boolean()) return "a boolean";
    if (value.scalar.is_string()) return "a string";
    return "a number";
}

// Reads typed fields out of a JsonTree, stopping at the first fault. Each
// fault names the place in the document as a path (`holding[0].name`).
class StatusReader {
public:
    std::optional<HelperStatus> read(const JsonTree& root) {
        // Positions here match the indexes into `f` below and the array form of the record, so a
        // status given as an array must list its 19 values in this order.
        static constexpr std::array<std::string_view, 19> keys{
            "version",  "at",          "boot_id",          "enforcing",
            "online",   "stale",       "policy_source",    "last_fetch",
            "last_error", "boot_id_reported", "boot_id_report_error", "boot_id_served",
            "session",  "guards",      "holding",          "hosts",
            "browsers", "heartbeats",  "notes"};
        std::array<const JsonTree*, 19> f{};
        // An empty place names the document root, so faults there carry no "at" part.
        if (!fields(root, "HelperStatus", keys, f, "")) return std::nullopt;
        HelperStatus s;
        // The && chain stops at the first failing field, so error_ holds that field's message and
        // later fields are not read.
        const bool ok =
            text(f[0], s.version, "version") && text(f[1], s.at, "at") &&
            text(f[2], s.boot_id, "boot_id") && flag(f[3], s.enforcing, "enforcing") &&
            flag(f[4], s.online, "online") && flag(f[5], s.stale, "stale") &&
            text(f[6], s.policy_source, "policy_source") && text(f[7], s.last_fetch, "last_fetch") &&
            text(f[8], s.last_error, "last_error") &&
            flag(f[9], s.boot_id_reported, "boot_id_reported") &&
            text(f[10], s.boot_id_report_error, "boot_id_report_error") &&
            text(f[11], s.boot_id_served, "boot_id_served") && flag(f[12], s.session, "session") &&
            list(f[13], s.guards, "guards", &StatusReader::guard) &&
            list(f[14], s.holding, "holding", &StatusReader::holding_line) &&
            list(f[15], s.hosts, "hosts", &StatusReader::plain_text) &&
            list(f[16], s.browsers, "browsers", &StatusReader::plain_text) &&
            heartbeats(f[17], s.heartbeats, "heartbeats") &&
            list(f[18], s.notes, "notes", &StatusReader::plain_text);
        if (!ok) return std::nullopt;
        return s;
    }

    const std::string& error() const { return error_; }

private:
    bool fault(std::string message, const std::string& where) {
        // For example "invalid type: a number, expected a string at `holding[0].name`".
        error_ = where.empty() ? std::move(message) : message + " at `" + where + "`";
        return false;
    }
    bool wrong_type(const JsonTree& value, std::string_view expected, const std::string& where) {
        return fault("invalid type: " + std::string(kind_of(value)) + ", expected " +
                         std::string(expected),
                     where);
    }

    // The members of a record, in the order of `keys`: by key from an object
    // (unknown keys skipped, a repeated one refused) or by position from an
    // array of exactly N values. A null member counts as absent.
    template <std::size_t N>
    bool fields(const JsonTree& value, std::string_view record,
                const std::array<std::string_view, N>& keys, std::array<const JsonTree*, N>& out,
                const std::string& where) {
        const std::string expected = "struct " + std::string(record);
        if (value.shape == Shape::object) {
            for (const auto& [key, member] : value.members) {
                const auto known = std::ranges::find(keys, key);
                if (known == keys.end()) continue;
                const auto index = static_cast<std::size_t>(known - keys.begin());
                // `out` starts all null, so a slot already set means the key came twice.
                if (out[index]) return fault("duplicate field `" + key + "`", where);
                out[index] = &member;
            }
        } else if (value.shape == Shape::array) {
            // For example, an 18-element array read as HelperStatus fails with "invalid length 18,
            // expected struct HelperStatus with 19 elements".
            if (value.elements.size() != N) {
                return fault("invalid length " + std::to_string(value.elements.size()) +
                                 ", expected " + expected + " with " + std::to_string(N) +
                                 " elements",
                             where);
            }
            for (std::size_t i = 0; i < N; ++i) out[i] = &value.elements[i];
        } else {
            return wrong_type(value, expected, where);
        }
        for (auto& member : out) {
            // This runs after both forms, so a null in the array form is also absent.
            if (member && member->shape == Shape::scalar && member->scalar.is_null()) member = nullptr;
        }
        return true;
    }

    static std::string inside(const std::string& where, std::string_view name) {
        // Builds dotted paths: an empty place with "id" gives "id", and "holding[0]" with "name"
        // gives "holding[0].name".
        return where.empty() ? std::string(name) : where + "." + std::string(name);
    }

    bool text(const JsonTree* member, std::optional<std::string>& out, const std::string& where) {
        // Absent or null leaves `out` untouched, so the field stays unset in the result.
        if (!member) return true;
        std::string value;
        if (!plain_text(*member, value, where)) return false;
        // `out` is set only once the value has been checked.
        out = std::move(value);
        return true;
    }
    bool flag(const JsonTree* member, std::optional<bool>& out, const std::string& where) {
        if (!member) return true;
        if (member->shape != Shape::scalar || !member->scalar.is_boolean()) {
            return wrong_type(*member, "a boolean", where);
        }
        out = member->scalar.get<bool>();
        return true;
    }
    // A string where null is not allowed (list elements, heartbeat values).
    bool plain_text(const JsonTree& value, std::string& out, const std::string& where) {
        if (value.shape != Shape::scalar || !value.scalar.is_string()) {
            return wrong_type(value, "a string", where);
        }
        out = value.scalar.get<std::string>();
        return true;
    }

    template <class Element>
    bool list(const JsonTree* member, std::optional<std::vector<Element>>& out,
              const std::string& where,
              bool (StatusReader::*element_reader)(const JsonTree&, Element&, const std::string&)) {
        if (!member) return true;
        if (member->shape != Shape::array) return wrong_type(*member, "a sequence", where);
        // Sized up front so each element reader fills its slot in place; on a failure `out` is
        // left as it was.
        std::vector<Element> elements(member->elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // Places are indexed, as in "guards[2]", and element readers extend them with field
            // names.
            const std::string place = where + "[" + std::to_string(i) + "]";
            if (!(this->*element_reader)(member->elements[i], elements[i], place)) return false;
        }
        out = std::move(elements);
        return true;
    }

    // Bundle id → time text; a repeated key keeps its last value.
    bool heartbeats(const JsonTree* member, std::optional<std::map<std::string, std::string>>& out,
                    const std::string& where) {
        if (!member) return true;
        if (member->shape != Shape::object) return wrong_type(*member, "a map", where);
        std::map<std::string, std::string> times;
        for (const auto& [key, value] : member->members) {
            // Writing through times[key] makes a later repeat overwrite the earlier value; one bad
            // value stops the whole map.
            if (!plain_text(value, times[key], where + "[\"" + key + "\"]")) return false;
        }
        out = std::move(times);
        return true;
    }

    bool guard(const JsonTree& value, GuardLine& out, const std::string& where) {
        static constexpr std::array<std::string_view, 8> keys{
            "id", "name", "wall", "when", "lock", "holding", "enforceable_here", "resting"};
        std::array<const JsonTree*, 8> f{};
        // The record's own shape check runs first, then each field, and the first failure ends the
        // read; places are built with inside, as in "guards[0].wall".
        return fields(value, "GuardLine", keys, f, where) &&
               text(f[0], out.id, inside(where, "id")) && text(f[1], out.name, inside(where, "name")) &&
               text(f[2], out.wall, inside(where, "wall")) &&
               text(f[3], out.when, inside(where, "when")) &&
               text(f[4], out.lock, inside(where, "lock")) &&
               flag(f[5], out.holding, inside(where, "holding")) &&
               flag(f[6], out.enforceable_here, inside(where, "enforceable_here")) &&
               text(f[7], out.resting, inside(where, "resting"));
    }

    bool holding_line(const JsonTree& value, HoldingLine& out, const std::string& where) {
        static constexpr std::array<std::string_view, 3> keys{"id", "name", "until"};
        std::array<const JsonTree*, 3> f{};
        return fields(value, "HoldingLine", keys, f, where) &&
               text(f[0], out.id, inside(where, "id")) &&
               text(f[1], out.name, inside(where, "name")) &&
               text(f[2], out.until, inside(where, "until"));
    }

    // The message of the last failure; it stays empty while every read succeeds.
    std::string error_;
};

}  // namespace

const HelperStatus* parsed_status(const StatusRead& read) {
    const auto* parsed = std::get_if<status_read::Parsed>(&read);
    return parsed ? &parsed->status : nullptr;
}

StatusRead parse_helper_status(std::string_view text) {
    const auto tree = parse_json_tree(text);
    // A JSON syntax error and a shape error both come back as Unparsable, told apart only by their
    // text.
    if (!tree) return status_read::Unparsable{tree.error()};
    StatusReader reader;
    auto status = reader.read(*tree);
    if (!status) return status_read::Unparsable{reader.error()};
    return status_read::Parsed{std::move(*status)};
}

StatusRead read_status_file(const std::filesystem::path& path) {
    const auto bytes = read_whole_file(path, status_file_limit);
    if (!bytes) {
        // A missing file is its own outcome, which classify_knock uses to tell not installed from
        // not running.
        if (bytes.error().missing) return status_read::Missing{};
        return status_read::Unreadable{bytes.error().text};
    }
    return parse_helper_status(*bytes);
}

}  // namespace zevra
