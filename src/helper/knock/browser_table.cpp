/*
 * Maps a browser's display name to its bundle id through a fixed table, then sorts known browsers
 * into the Chromium family or not by checking that bundle id against a second list. Lookups are
 * exact, case-sensitive matches on the name. A name absent from the table gets nothing from
 * browser_bundle_id and `not_in_table` from is_chromium_browser.
 */
#include "helper/knock/browser_table.h"

#include <algorithm>
#include <array>

namespace zevra {
namespace {

struct Browser {
    std::string_view name;
    std::string_view bundle_id;
};

constexpr std::array<Browser, 19> browsers{{
    {"Safari", "com.apple.Safari"},
    {"Safari Technology Preview", "com.apple.SafariTechnologyPreview"},
    {"Firefox", "org.mozilla.firefox"},
    {"Firefox Developer Edition", "org.mozilla.firefoxdeveloperedition"},
    {"Firefox Nightly", "org.mozilla.nightly"},
    {"Tor Browser", "org.torproject.torbrowser"},
    {"Google Chrome", "com.google.Chrome"},
    {"Google Chrome Beta", "com.google.Chrome.beta"},
    {"Google Chrome Dev", "com.google.Chrome.dev"},
    {"Google Chrome Canary", "com.google.Chrome.canary"},
    {"Chromium", "org.chromium.Chromium"},
    {"Microsoft Edge", "com.microsoft.edgemac"},
    {"Brave", "com.brave.Browser"},
    {"Vivaldi", "com.vivaldi.Vivaldi"},
    {"Opera", "com.operasoftware.Opera"},
    {"Arc", "company.thebrowser.Browser"},
    {"Orion", "com.kagi.kagimacOS"},
    {"Zen", "app.zen-browser.zen"},
    {"DuckDuckGo", "com.duckduckgo.macos.browser"},
}};

// Bundle ids, not names, so is_chromium_browser answers chromium only for a name whose row in
// `browsers` carries one of these ids.
constexpr std::array<std::string_view, 9> chromium_family{
    "com.google.Chrome",     "com.google.Chrome.beta", "com.google.Chrome.dev",
    "com.google.Chrome.canary", "org.chromium.Chromium", "com.microsoft.edgemac",
    "com.brave.Browser",     "com.vivaldi.Vivaldi",    "com.operasoftware.Opera"};

}  // namespace

std::optional<std::string_view> browser_bundle_id(std::string_view display_name) {
    // A linear search over the `name` projection returns the first row whose name matches exactly.
    const auto row = std::ranges::find(browsers, display_name, &Browser::name);
    if (row == browsers.end()) return std::nullopt;
    return row->bundle_id;
}

BrowserFamily is_chromium_browser(std::string_view display_name) {
    const auto bundle_id = browser_bundle_id(display_name);
    if (!bundle_id) return BrowserFamily::not_in_table;
    return std::ranges::find(chromium_family, *bundle_id) != chromium_family.end()
               ? BrowserFamily::chromium
               : BrowserFamily::other_known;
}

}  // namespace zevra
