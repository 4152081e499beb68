#pragma once

#include <string>

namespace zevra {

class UrlOpener;

// Whether a URL may be handed to the desktop's opener: web pages and the
// system's notification settings only.
bool is_openable_url(const std::string& url);

// Opens an accepted URL without waiting; any other URL is ignored.
void open_url(UrlOpener& opener, const std::string& url);

}  // namespace zevra
