/*
 * Builds the demo web site's HTML: html_page wraps a title and body markup into a complete UTF-8
 * document, and site_page picks one fixed page by exact path.
 */
#include "site_pages.h"

#include "fake_service.h"

namespace zevra::fake {
namespace {

// Shared by the reset and sign-up pages.
std::string demo_sign_in() {
    return std::string("<p>Sign in to the app as ") + demo_email + " with the password " +
           demo_password + ".</p>";
}

}  // namespace

// Title and body are inserted without escaping, so callers pass ready markup.
DemoAnswer html_page(int status, const std::string& title, const std::string& body) {
    return {status,
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
                "</title></head><body>" + body + "</body></html>",
            "text/html; charset=utf-8"};
}

// Paths must match exactly, so "/app/" or a path still carrying its query gets nothing.
std::optional<DemoAnswer> site_page(const std::string& path) {
    if (path == "/app") {
        return html_page(200, "Zevra",
                         std::string("<h1>Your Zevra account</h1><p>Signed in as ") + demo_name +
                             " (" + demo_email + ").</p><p>The demo web site shows nothing "
                             "more: your focus session and tasks are in the desktop app.</p>");
    }
    if (path == "/app/reset") {
        return html_page(200, "Reset your password",
                         "<h1>Reset your password</h1><p>The demo account's password stays "
                         "as it is.</p>" + demo_sign_in());
    }
    if (path == "/app/signup") {
        return html_page(200, "Create a Zevra account",
                         "<h1>Create a Zevra account</h1><p>The demo web site has one "
                         "account and makes no others.</p>" + demo_sign_in());
    }
    if (path == "/download") {
        return html_page(200, "Download Zevra",
                         "<h1>Download Zevra</h1><p>You have the latest Zevra desktop "
                         "app.</p>");
    }
    return std::nullopt;
}

}  // namespace zevra::fake
