#pragma once
// The browsers the helper names, by the display name it writes into
// `browsers` and the bundle id it uses for their extension's heartbeats.

#include <optional>
#include <string_view>

namespace zevra {

// The bundle id of a browser the table knows (exact, case-sensitive name).
std::optional<std::string_view> browser_bundle_id(std::string_view display_name);

enum class BrowserFamily {
    chromium,       // runs the Zevra extension
    other_known,    // in the table, cannot run the extension
    not_in_table,
};

// Decided by the bundle id, not by the name.
BrowserFamily is_chromium_browser(std::string_view display_name);

}  // namespace zevra
