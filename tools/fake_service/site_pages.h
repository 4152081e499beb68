#pragma once
// The web site's plain pages: the account page, password reset, sign-up and
// download, each a small HTML page of the demo account, like the connect page.

#include <optional>
#include <string>

#include "demo_answers.h"

namespace zevra::fake {

// An HTML page with a title and its body's markup.
DemoAnswer html_page(int status, const std::string& title, const std::string& body);

// The page at `path` (without its query): /app, /app/reset, /app/signup or
// /download; nothing for any other path.
std::optional<DemoAnswer> site_page(const std::string& path);

}  // namespace zevra::fake
