#include <gtest/gtest.h>

#include "util/unicode.h"

namespace zevra {
namespace {

TEST(Unicode, TrimsWhiteSpaceOfEveryKindAtBothEnds) {
    EXPECT_EQ(trim_white_space("\u00a0\t a b \u2003\n\u3000"), "a b");
    EXPECT_EQ(trim_white_space(" \u200b "), "\u200b");  // zero width space is not white space
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("\xff x \xfe"), "\xff x \xfe");
}

TEST(Unicode, ValidatesUtf8) {
    EXPECT_TRUE(is_valid_utf8("plain ç 日本 😀"));
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(is_valid_utf8("abc\xe2\x82"));       // cut short
}

}  // namespace
}  // namespace zevra
