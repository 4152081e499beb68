// Looking up, decoding and serving the page's embedded files.

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "lib/page_assets.h"

namespace zevra {
namespace {

std::vector<unsigned char> brotli(const std::string& text) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

const std::string page = "<!doctype html><html lang=\"en\"><div id=\"root\"></div></html>";
const std::string script(200'000, 'x');
const std::vector<unsigned char> page_stream = brotli(page);
const std::vector<unsigned char> script_stream = brotli(script);
const std::vector<unsigned char> broken_stream = {0x1b, 0xff, 0x00, 0x12};
const std::vector<unsigned char> cut_stream(page_stream.begin(), page_stream.end() - 2);

const PageAsset files[] = {
    {"/assets/broken.js", "text/javascript", broken_stream},
    {"/assets/cut.css", "text/css", cut_stream},
    {"/assets/index-a.js", "text/javascript", script_stream},
    {"/index.html", "text/html", page_stream},
};
const CspHash global_hashes[] = {{CspHash::Kind::script, "'sha256-AAAA'"}};
const CspHash extra_hashes[] = {{CspHash::Kind::script, "'sha256-BBBB'"}};
const PageHashes per_page[] = {{"/index.html", {}}, {"/other.html", extra_hashes}};
const AssetTable table{files, global_hashes, per_page};

TEST(PageAssets, LookupIsByExactPath) {
    for (const char* path : {"/index.html", "/assets/index-a.js"}) {
        const PageAsset* asset = find_asset(table, path);
        ASSERT_NE(asset, nullptr) << path;
        EXPECT_EQ(asset->path, path);
    }
    for (const char* path : {"/", "/assets/", "/INDEX.html", "index.html", "/index.html/", ""}) {
        EXPECT_EQ(find_asset(table, path), nullptr) << path;
    }
}

TEST(PageAssets, DecodesWholeStreamsOnly) {
    EXPECT_EQ(decode_asset(*find_asset(table, "/index.html")), page);
    EXPECT_EQ(decode_asset(*find_asset(table, "/assets/index-a.js")), script);
    EXPECT_EQ(decode_asset(*find_asset(table, "/assets/broken.js")), std::nullopt);
    EXPECT_EQ(decode_asset(*find_asset(table, "/assets/cut.css")), std::nullopt);
}

TEST(PageAssets, PolicyGainsTheGlobalAndThePagesScriptHashes) {
    const std::string base =
        "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
        "font-src 'self' data:; connect-src zevra://app; script-src 'self' 'sha256-AAAA'";
    EXPECT_EQ(content_security_policy(table, "/index.html"), base);
    EXPECT_EQ(content_security_policy(table, "/other.html"), base + " 'sha256-BBBB'");
}

}  // namespace
}  // namespace zevra
