#pragma once
// The fixed configuration the shell is built with: the app's identity, its one
// window and the page it shows.

#include <string>
#include <string_view>

#include "lib/page_assets.h"

namespace zevra {

struct ShellConfig {
    std::string app_id;
    std::string product_name;
    std::string version;
    std::string window_title;
    int window_width = 0;
    int window_height = 0;
    std::string page_url;  // served by the shell's own scheme
    const AssetTable* assets = nullptr;
    std::string_view bridge_script;
};

ShellConfig build_context(const AssetTable& assets, std::string_view bridge_script);

// Builds the configuration on a thread of its own with an 8 MiB stack and
// waits for it; the process stops at once when that thread cannot start.
ShellConfig build_context_on_own_thread(const AssetTable& assets, std::string_view bridge_script);

}  // namespace zevra
