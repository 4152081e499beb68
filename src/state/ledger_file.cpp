#include "state/ledger_file.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "util/json_document.h"
#include "util/read_file.h"

namespace zevra {
namespace {

using nlohmann::json;

// Reads the ledger as the reader meets each value, so a repeated id is seen
// with each of its values: any of them that is not a signed 64-bit integer
// fails the whole file, and of good ones the last counts. The document is an
// object whose "handled" member (given once) holds the map, or an array of at
// most one element, the map; other members are skipped whatever they hold,
// at any depth, by counting levels.
class LedgerReader final : public json::json_sax_t {
public:
    std::optional<Ledger> ledger() const {
        if (failed_ || top_ == Top::none) return std::nullopt;
        return ledger_;
    }

    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool) override { return scalar(std::nullopt); }
    bool number_integer(number_integer_t number) override { return scalar(number); }
    bool number_unsigned(number_unsigned_t number) override {
        if (number > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return scalar(std::nullopt);
        return scalar(static_cast<std::int64_t>(number));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(std::nullopt); }
    bool string(string_t&) override { return scalar(std::nullopt); }
    bool binary(binary_t&) override { return scalar(std::nullopt); }

    bool start_object(std::size_t) override { return open(Top::object); }
    bool start_array(std::size_t) override { return open(Top::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (depth_ == 1) {
            key_is_handled_ = key == "handled";
            if (key_is_handled_ && std::exchange(seen_handled_, true)) return fail();
        } else if (depth_ == 2 && in_handled_) {
            id_ = key;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail();
    }

private:
    enum class Top { none, object, array };
    enum class Place { document, handled, entry, skipped, surplus };

    // Where the value that begins now stands.
    Place place() {
        if (depth_ == 0) return Place::document;
        if (depth_ == 1 && top_ == Top::array) {
            return elements_++ == 0 ? Place::handled : Place::surplus;
        }
        if (depth_ == 1) return key_is_handled_ ? Place::handled : Place::skipped;
        if (depth_ == 2 && in_handled_) return Place::entry;
        return Place::skipped;
    }

    bool scalar(std::optional<std::int64_t> integer) {
        switch (place()) {
            case Place::entry:
                if (!integer) return fail();
                ledger_.insert_or_assign(id_, *integer);
                return true;
            case Place::skipped:
                return true;
            default:
                return fail();
        }
    }

    bool open(Top container) {
        const Place where = place();
        ++depth_;
        switch (where) {
            case Place::document:
                top_ = container;
                return true;
            case Place::handled:
                if (container != Top::object) return fail();
                in_handled_ = true;
                return true;
            case Place::skipped:
                return true;
            default:
                return fail();
        }
    }

    bool close() {
        if (--depth_ == 1) in_handled_ = false;
        return true;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    Ledger ledger_;
    Top top_ = Top::none;
    std::size_t depth_ = 0;
    std::size_t elements_ = 0;  // of a top-level array
    bool key_is_handled_ = false;
    bool seen_handled_ = false;
    bool in_handled_ = false;
    std::string id_;
    bool failed_ = false;
};

}  // namespace

std::optional<Ledger> parse_ledger(std::string_view text) {
    LedgerReader reader;
    if (!read_json_events(text, reader)) return std::nullopt;
    return reader.ledger();
}

Ledger read_ledger(const std::filesystem::path& data_dir) {
    const auto bytes = read_whole_file(data_dir / "reminders.json");
    if (!bytes) return {};
    return parse_ledger(*bytes).value_or(Ledger{});
}

}  // namespace zevra
