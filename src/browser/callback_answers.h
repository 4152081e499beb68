#pragma once
// What the loopback listener answers the browser tab: the fixed 404 for
// anything but the callback, and a small self-contained HTML page (its style
// inline, no script, nothing loaded).

#include <string>
#include <string_view>

#include "browser/loopback_socket.h"

namespace zevra {

inline constexpr std::string_view not_found_answer =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// & as "&amp;", then < as "&lt;", then > as "&gt;"; quotes stay as they are.
std::string html_escape(std::string_view text);

// The whole HTTP answer (head and page) with the status text ("200 OK") and
// the page's title and message, both escaped here.
std::string page_answer(std::string_view status, std::string_view title,
                        std::string_view message);

// Writes the page answer to the connection and closes it; a browser that has
// gone is no concern of the sign-in.
void send_page(UniqueFd connection, std::string_view status, std::string_view title,
               std::string_view message);

}  // namespace zevra
