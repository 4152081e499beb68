#include "state/ledger_file.h"

#include "util/json_document.h"
#include "util/json_integer.h"
#include "util/read_file.h"

namespace zevra {
namespace {

// The `handled` map: notification id -> signed 64-bit integer. A repeated id
// has already been resolved to its last value by the reader.
std::optional<Ledger> read_handled(const nlohmann::json& map) {
    if (!map.is_object()) return std::nullopt;
    Ledger ledger;
    for (const auto& [id, value] : map.items()) {
        const auto number = json_int64(value);
        if (!number) return std::nullopt;
        ledger.emplace(id, *number);
    }
    return ledger;
}

}  // namespace

std::optional<Ledger> parse_ledger(std::string_view text) {
    const auto document = parse_json_document(text, {"handled"});
    if (!document) return std::nullopt;
    if (document->is_object()) {
        const auto handled = document->find("handled");
        if (handled == document->end()) return Ledger{};
        return read_handled(*handled);
    }
    if (document->is_array()) {
        if (document->empty()) return Ledger{};
        if (document->size() > 1) return std::nullopt;
        return read_handled(document->front());
    }
    return std::nullopt;
}

Ledger read_ledger(const std::filesystem::path& data_dir) {
    const auto bytes = read_whole_file(data_dir / "reminders.json");
    if (!bytes) return {};
    return parse_ledger(*bytes).value_or(Ledger{});
}

}  // namespace zevra
