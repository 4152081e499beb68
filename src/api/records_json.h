#pragma once
// Reading the service's records from parsed JSON. A record is an object
// (members by key) or an array (members by position); keys the app does not
// know are ignored, types are strict, and one bad member fails the whole read.

#include <optional>

#include <nlohmann/json.hpp>

#include "api/records.h"

namespace zevra {

// The record read from `value`, or nothing when it does not fit. Defined for
// Credential, FocusState, Me and Snapshot, the answers of the service.
template <class Record>
std::optional<Record> read_record(const nlohmann::json& value);

template <>
std::optional<Credential> read_record<Credential>(const nlohmann::json& value);
template <>
std::optional<FocusState> read_record<FocusState>(const nlohmann::json& value);
template <>
std::optional<Me> read_record<Me>(const nlohmann::json& value);
template <>
std::optional<Snapshot> read_record<Snapshot>(const nlohmann::json& value);

}  // namespace zevra
