/*
 * Hands an address to the desktop opener only when it starts with one of three exact,
 * case-sensitive prefixes; any other address is dropped silently.
 */
#include "lib/open_url.h"

#include "platform/url_opener.h"

namespace zevra {

bool is_openable_url(const std::string& url) {
    for (const char* prefix : {"https://", "http://", "x-apple.systempreferences:"}) {
        if (url.starts_with(prefix)) return true;
    }
    return false;
}

void open_url(UrlOpener& opener, const std::string& url) {
    if (is_openable_url(url)) opener.open(url);
}

}  // namespace zevra
