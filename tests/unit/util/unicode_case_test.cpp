#include "util/unicode_case.h"

#include <gtest/gtest.h>

namespace zevra {
namespace {

TEST(UnicodeCase, LowerCasesEveryScript) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann.Smith@Example.COM", "ann.smith@example.com"},
        {"ÄÖÜ@ÉCOLE.fr", "äöü@école.fr"},
        {"ΣΩΚΡΑΤΗΣ", "σωκρατησ"},
        {"ЖУК@ПОЧТА.РФ", "жук@почта.рф"},
        {"ＡＢＣ", "ａｂｃ"},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, beyond 16 bits
        {"İstanbul", "i\xCC\x87stanbul"},
        {"a\xFF"
         "B",
         "a\xFF"
         "b"},  // invalid bytes stay
        {"", ""},
    };
    for (const auto& [text, lowered] : cases) EXPECT_EQ(to_lower_unicode(text), lowered) << text;
}

}  // namespace
}  // namespace zevra
