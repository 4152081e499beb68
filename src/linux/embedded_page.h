#pragma once
// The page built into the executable; the definitions are generated at build
// time by tools/embed_assets from the page's build output.

#include <string_view>

#include "lib/page_assets.h"

namespace zevra {

// The page's files and content-security hashes.
const AssetTable& embedded_page_assets();

// The page-side bridge the shell injects into every page load.
std::string_view page_bridge_script();

}  // namespace zevra
