/*
 * Builds the HTTP answers that the loopback listener sends to the browser tab. page_html assembles
 * one complete HTML document with its stylesheet and mark inline. page_answer puts a status line
 * and headers in front of that document. send_page takes ownership of a connection and writes the
 * whole answer with send_all. Because the title and message are escaped inside page_html, callers
 * pass plain text.
 */
#include "browser/callback_answers.h"

namespace zevra {
namespace {

// The colours are custom properties on :root, so the dark-scheme media query only redefines those
// variables and every rule below stays the same in both schemes.
constexpr std::string_view style =
    ":root{--ground:#f1f5f3;--paper:#fff;--ink:#171b19;--ink2:#5f6763;--accent:#0b7568;"
    "--on:#fff;--shade:0 0 0 1px rgb(23 40 34 / .05),0 2px 6px rgb(23 40 34 / .05),"
    "0 12px 32px -8px rgb(23 40 34 / .16)}"
    "@media (prefers-color-scheme:dark){:root{--ground:#121415;--paper:#1b1e20;--ink:#f1f3f4;"
    "--ink2:#9aa3a8;--accent:#3ecdb9;--on:#0c1413;"
    "--shade:0 0 0 1px rgb(255 255 255 / .09),0 8px 24px -4px rgb(0 0 0 / .5)}}"
    "body{margin:0;min-height:100vh;background:var(--ground);color:var(--ink);"
    "font-weight:400;font-size:15px;line-height:22px;"
    "font-family:-apple-system,BlinkMacSystemFont,\"Helvetica Neue\",sans-serif;"
    "display:flex;flex-direction:column;align-items:center;padding:12vh 16px 32px;"
    "box-sizing:border-box;gap:20px}"
    ".brand{display:flex;align-items:center;gap:8px;font-weight:600;font-size:20px;"
    "letter-spacing:-.011em}"
    ".card{width:100%;max-width:380px;box-sizing:border-box;padding:32px;border-radius:16px;"
    "background:var(--paper);box-shadow:var(--shade)}"
    "h1{margin:0 0 8px;font-weight:600;font-size:28px;line-height:36px;"
    "font-family:ui-serif,\"New York\",Georgia,serif;letter-spacing:-.011em}"
    "p{margin:0;color:var(--ink2)}";

// The app mark, drawn as the page's Mark.
constexpr std::string_view brand_mark =
    "<svg width=\"28\" height=\"28\" viewBox=\"0 0 24 24\" aria-hidden=\"true\" "
    "focusable=\"false\"><rect width=\"24\" height=\"24\" rx=\"6.5\" "
    "style=\"fill:var(--accent)\"/><path d=\"M8 8h8L8 16\" style=\"fill:none;stroke:var(--on);"
    "stroke-width:2.5;stroke-linecap:round;stroke-linejoin:round\"/></svg>";

// The title is escaped once and used twice, in the tab's <title> and in the card's <h1>. The
// message is escaped where it is appended.
std::string page_html(std::string_view title, std::string_view message) {
    const std::string escaped_title = html_escape(title);
    std::string html = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<meta name=\"color-scheme\" content=\"light dark\"><title>";
    html += escaped_title;
    // The middle dot separates the page's own title from the app name in the tab title.
    html += " \u00B7 Zevra</title><style>";
    html += style;
    html += "</style></head><body><div class=\"brand\">";
    html += brand_mark;
    html += "Zevra</div><div class=\"card\"><h1>";
    html += escaped_title;
    html += "</h1><p>";
    html += html_escape(message);
    html += "</p></div></body></html>";
    return html;
}

}  // namespace

// Works byte by byte, so multi-byte UTF-8 sequences pass through unchanged. The reserve covers the
// unescaped size, and the string grows past it as entities are added. For example, "a<b & c"
// becomes "a&lt;b &amp; c".
std::string html_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The page is built first so that its exact size is known for Content-Length before any header is
// written.
std::string page_answer(std::string_view status, std::string_view title,
                        std::string_view message) {
    const std::string body = page_html(title, message);
    std::string answer = "HTTP/1.1 ";
    answer += status;
    answer += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    // size() counts bytes, which is what Content-Length means. The middle dot in the title, for
    // example, adds two bytes but only one character.
    answer += std::to_string(body.size());
    // Connection: close tells the browser that the socket ends after this one answer. no-store
    // keeps the page out of caches, and no-referrer means that requests made from the page send no
    // Referer.
    answer += "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
              "Connection: close\r\n\r\n";
    answer += body;
    return answer;
}

// The connection is taken by value, so it is used up by this one call.
void send_page(UniqueFd connection, std::string_view status, std::string_view title,
               std::string_view message) {
    // send_all's result is dropped.
    send_all(connection, page_answer(status, title, message));
}

}  // namespace zevra
