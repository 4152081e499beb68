// The page built into the executable: the document, its script, its style
// sheet and the seven font files, each under the exact path that names it,
// with the one global script hash and no hashes of the document's own.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "linux/embedded_page.h"

namespace zevra {
namespace {

// An empty result stands for both an unknown path and a failed decode, so callers test emptiness
// rather than telling the two apart.
std::string decoded(std::string_view path) {
    const PageAsset* asset = find_asset(embedded_page_assets(), path);
    if (!asset) return {};
    return decode_asset(*asset).value_or("");
}

// Every match of the pattern's first group.
std::set<std::string> references(const std::string& text, const std::regex& pattern) {
    // A set keeps each reference once, so a file named twice counts as one.
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

// Matches do not overlap, so this is the number of separate tags found.
std::ptrdiff_t count_matches(const std::string& text, const std::regex& pattern) {
    return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                         std::sregex_iterator());
}

// The extension keeps its dot and is taken from the last one, so fonts/a.b.woff2 gives .woff2 and
// a path with no dot gives "".
std::string extension_of(std::string_view path) {
    const auto dot = path.rfind('.');
    return dot == std::string_view::npos ? "" : std::string(path.substr(dot));
}

TEST(EmbeddedPage, HoldsTheDocumentItsScriptStyleSheetAndFonts) {
    const AssetTable& table = embedded_page_assets();
    std::map<std::string, int> by_extension;
    for (const PageAsset& file : table.files) {
        ++by_extension[extension_of(file.path)];
        // Every file must also decode, not merely be listed.
        EXPECT_TRUE(decode_asset(file)) << file.path;
    }
    // Exactly ten files: one each of style sheet, document and script, and seven fonts.
    EXPECT_EQ(by_extension, (std::map<std::string, int>{
                                {".css", 1}, {".html", 1}, {".js", 1}, {".woff2", 7}}));
    // Lookup is by exact path, so the root, a folder, a different letter case or a path without
    // its leading slash all find nothing.
    for (const char* path : {"/", "/assets/", "/INDEX.html", "index.html"}) {
        EXPECT_EQ(find_asset(table, path), nullptr) << path;
    }
}

TEST(EmbeddedPage, DocumentAndStyleSheetNameOnlyFilesOfTheTable) {
    const std::string document = decoded("/index.html");
    ASSERT_FALSE(document.empty());
    EXPECT_NE(document.find("<div id=\"root\"></div>"), std::string::npos);
    // No inline script: the one script element is the module script with a source.
    const std::regex any_script("<script[^>]*>");
    // The attributes must appear in this order, so reordering them in the document fails the test.
    const std::regex module_script("<script type=\"module\" crossorigin src=\"[^\"]+\">");
    EXPECT_EQ(count_matches(document, any_script), 1);
    EXPECT_EQ(count_matches(document, module_script), 1);

    // Exactly two distinct paths are named by src or href, and each must be in the table.
    const auto named = references(document, std::regex("(?:src|href)=\"([^\"]+)\""));
    ASSERT_EQ(named.size(), 2u);
    std::set<std::string> fonts;
    for (const std::string& path : named) {
        EXPECT_NE(find_asset(embedded_page_assets(), path), nullptr) << path;
        if (path.ends_with(".css")) {
            // The text inside url(...) is taken as written, so quotes around a font path would
            // become part of the looked-up path.
            fonts = references(decoded(path), std::regex("url\\(([^)]+)\\)"));
        }
    }
    EXPECT_EQ(fonts.size(), 7u);
    for (const std::string& font : fonts) {
        EXPECT_NE(find_asset(embedded_page_assets(), font), nullptr) << font;
    }
}

TEST(EmbeddedPage, OneGlobalScriptHashAndNoneOfTheDocumentsOwn) {
    const AssetTable& table = embedded_page_assets();
    ASSERT_EQ(table.global_hashes.size(), 1u);
    const CspHash& hash = table.global_hashes[0];
    EXPECT_EQ(hash.kind, CspHash::Kind::script);
    // A quoted CSP source: 43 base64 characters plus one = of padding make up the 32-byte SHA-256
    // digest.
    EXPECT_TRUE(std::regex_match(std::string(hash.source),
                                 std::regex("'sha256-[A-Za-z0-9+/]{43}='")))
        << hash.source;
    ASSERT_EQ(table.per_page.size(), 1u);
    EXPECT_EQ(table.per_page[0].page, "/index.html");
    // The document has an entry but no hashes of its own, which fits it having no inline script.
    EXPECT_TRUE(table.per_page[0].hashes.empty());
}

}  // namespace
}  // namespace zevra
