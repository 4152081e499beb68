// The install script's arguments and the checks of what goes into them.

#include "helper/install/install_args.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using Words = std::vector<std::string>;

TEST(HelperServerText, HasExactlyOneSlashBeforeTheFocusPath) {
    // Any run of trailing slashes becomes one slash before the focus path, and a base path such as
    // /base/ is kept.
    EXPECT_EQ(helper_server_text("https://api.zevra.example"), "https://api.zevra.example/api/focus/");
    EXPECT_EQ(helper_server_text("https://api.zevra.example///"),
              "https://api.zevra.example/api/focus/");
    EXPECT_EQ(helper_server_text("http://127.0.0.1:8000/base/"), "http://127.0.0.1:8000/base/api/focus/");
}

TEST(IsFitServer, TakesOnlyPlainWebAddressesUpTo512Bytes) {
    const std::string start = "https://a.example/";
    const std::string tail = "/api/focus/";
    // The x padding is sized so the whole address is exactly 512 bytes: 18 for the start, 483 x's
    // and 11 for the tail.
    const std::string exactly_512 = start + std::string(512 - start.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(exactly_512.size(), 512u);
    EXPECT_TRUE(is_fit_server(exactly_512));
    // One more x gives 513 bytes, one past the limit.
    EXPECT_FALSE(is_fit_server(start + "x" + exactly_512.substr(start.size())));  // 513 bytes
    EXPECT_TRUE(is_fit_server("http://127.0.0.1:8000/api/focus/"));
    EXPECT_TRUE(is_fit_server("https://a.example/p?q=1#f~!*%,.:@[]^_/api/focus/"));
    // Only lowercase http and https are accepted; spaces, control bytes, DEL and non-ASCII letters
    // are refused.
    for (const std::string bad :
         {"ftp://a.example/api/focus/", "HTTPS://a.example/api/focus/", "https://a example/",
          "https://a.example/\x7f/", "https://a.example/\t/", "https://ä.example/",
          "https://a.example/\x01/"}) {
        EXPECT_FALSE(is_fit_server(bad)) << bad;
    }
    // Each shell-special character is refused on its own, in the middle of an otherwise valid
    // address.
    for (const char special : std::string("'\"\\`$;&|<>(){}")) {
        EXPECT_FALSE(is_fit_server(std::string("https://a.example/") + special + "/api/focus/"))
            << special;
    }
}

TEST(IsFitToken, TakesOneTo512TokenCharacters) {
    // The length limit is 512 characters inclusive, and at least one character is required.
    EXPECT_TRUE(is_fit_token(std::string(512, 'a')));
    EXPECT_FALSE(is_fit_token(std::string(513, 'a')));
    EXPECT_TRUE(is_fit_token("Az09._~+/=-"));
    for (const std::string& bad :
         std::vector<std::string>{"", "a b", "a\nb", "a'b", "a$b", "tök", std::string("a\0b", 3)}) {
        EXPECT_FALSE(is_fit_token(bad)) << bad;
    }
}

TEST(InstallArgs, NameServerTokenFileAndBrowsersInOrder) {
    // The words come in a fixed order, server then token file then browsers, with one --browser
    // flag per browser.
    EXPECT_EQ(install_args("https://api.zevra.example//", "/home/u/data/helper-token", {"chrome"}),
              (Words{"--api-url", "https://api.zevra.example/api/focus/", "--token-file",
                     "/home/u/data/helper-token", "--browser", "chrome"}));
    // A byte that is not valid UTF-8 in the token path comes out as U+FFFD.
    EXPECT_EQ(install_args("http://x", "/d\xff/helper-token", {"chrome", "edge"}),
              (Words{"--api-url", "http://x/api/focus/", "--token-file", "/d\uFFFD/helper-token",
                     "--browser", "chrome", "--browser", "edge"}));
}

}  // namespace
}  // namespace zevra
