/*
 * Checks the fixed answers and the page builder used to reply to a browser tab. It covers the
 * byte-exact 404 head, HTML escaping of only '&', '<' and '>', and the full page answer. That
 * answer's head lines come in a fixed order, and its Content-Length equals the body's byte count.
 * The page tests also require that the body loads nothing from elsewhere and that caller text
 * reaches both the title and the body only in escaped form.
 */
#include "browser/callback_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevra {
namespace {

TEST(CallbackAnswers, NotFoundIsTheFixedSixtyFourBytes) {
    // The 64 bytes are the status line (24) plus the zero Content-Length line (19), the
    // Connection: close line (19) and the blank line (2). Checking the size too catches a stray
    // byte that a mismatch message might hide.
    EXPECT_EQ(not_found_answer.size(), 64u);
    EXPECT_EQ(not_found_answer,
              "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(CallbackAnswers, HtmlEscapeWritesAmpersandsAndAngleBracketsOnly) {
    // Quotes and apostrophes pass through untouched. An existing entity is escaped again, so
    // "&lt;" becomes "&amp;lt;". Multibyte UTF-8 text is kept byte for byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"a & b", "a &amp; b"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"&lt;", "&amp;lt;"},
        {R"(say "hi" & 'bye')", R"(say "hi" &amp; 'bye')"},
        {"caf\u00e9 \u2014 ok", "caf\u00e9 \u2014 ok"},
    };
    // Streaming the input onto a failure names which case broke.
    for (const auto& [text, escaped] : cases) EXPECT_EQ(html_escape(text), escaped) << text;
}

TEST(CallbackAnswers, PageHeadLinesComeInOrderWithTheBodysLength) {
    const std::string answer = page_answer("400 Bad Request", "Not connected", "Try again.");
    // The head ends at the first blank line, and the body is everything after its four bytes. This
    // checks Content-Length against the body's real size rather than a constant.
    const auto head_end = answer.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos);
    const std::string body = answer.substr(head_end + 4);
    EXPECT_EQ(answer.substr(0, head_end + 4),
              "HTTP/1.1 400 Bad Request\r\n"
              "Content-Type: text/html; charset=utf-8\r\n"
              "Content-Length: " + std::to_string(body.size()) + "\r\n"
              "Cache-Control: no-store\r\n"
              "Referrer-Policy: no-referrer\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_TRUE(
        body.starts_with("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"));
    // The title is the given title, then a middle dot and a fixed suffix.
    EXPECT_NE(body.find("<title>Not connected \u00B7 Zevra</title>"), std::string::npos);
    EXPECT_NE(body.find("<meta name=\"color-scheme\" content=\"light dark\">"), std::string::npos);
    // The page declares both color schemes and carries its own dark-mode CSS rule.
    EXPECT_NE(body.find("@media (prefers-color-scheme:dark)"), std::string::npos);
    EXPECT_NE(body.find("<h1>Not connected</h1><p>Try again.</p>"), std::string::npos);
}

TEST(CallbackAnswers, PageIsSelfContained) {
    const std::string body = page_answer("200 OK", "Connected", "You can close this tab.");
    // Each needle is a way HTML or CSS can pull in another resource. None may appear, so the page
    // renders without any further request.
    for (const char* loads : {"<script", "<link", "<img", "src=", "url(", "@import"}) {
        EXPECT_EQ(body.find(loads), std::string::npos) << loads;
    }
}

TEST(CallbackAnswers, TitleAndMessageAreEscapedEverywhere) {
    // Title and message each hold all three escaped characters.
    const std::string body = page_answer("200 OK", "A<&>", "x <script>&");
    EXPECT_NE(body.find("<title>A&lt;&amp;&gt; \u00B7 Zevra</title>"), std::string::npos);
    EXPECT_NE(body.find("<h1>A&lt;&amp;&gt;</h1>"), std::string::npos);
    EXPECT_NE(body.find("<p>x &lt;script&gt;&amp;</p>"), std::string::npos);
    // The raw title must not survive anywhere, so no unescaped copy slips into the page.
    EXPECT_EQ(body.find("A<&>"), std::string::npos);
}

}  // namespace
}  // namespace zevra
