#pragma once
// Opening a notification's link: web links only, on the main thread.

#include <string>

namespace zevra::native {

// Receives an accepted link on the main thread instead of xdg-open.
using LinkOpener = void (*)(const char* url);

// Replaces how links are opened (tests); nullptr restores xdg-open.
void set_link_opener(LinkOpener opener);

// Whether the link parses as a URI whose scheme, in lower case, is http or https.
bool is_web_link(const std::string& url);

// For a web link, queues the opening on the main thread's context and returns
// at once; any other link is ignored.
void open_notification_link(const std::string& url);

}  // namespace zevra::native
