/*
 * Tests to_lower_unicode on UTF-8 text across scripts, including a final sigma at word ends and
 * lower forms that are longer or add a combining mark. Invalid bytes and NUL must stay in place.
 */
#include "util/unicode_case.h"

#include <gtest/gtest.h>

namespace zevra {
namespace {

TEST(UnicodeCase, LowerCasesEveryScript) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann.Smith@Example.COM", "ann.smith@example.com"},
        {"ÄÖÜ@ÉCOLE.fr", "äöü@école.fr"},
        {"ΣΩΚΡΑΤΗΣ", "σωκρατης"},
        {"ΟΔΥΣΣΕΥΣ@example.com", "οδυσσευς@example.com"},  // a final sigma ends each word
        {"Σ", "σ"},
        {"ΑΣ ΣΑ", "ας σα"},
        {"ЖУК@ПОЧТА.РФ", "жук@почта.рф"},
        {"ＡＢＣ", "ａｂｃ"},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, beyond 16 bits
        {"İstanbul", "i\xCC\x87stanbul"},
        {"a\xFF"
         "B",
         "a\xFF"
         "b"},  // invalid bytes stay
        {"\xCE\xA3\xFF\xCE", "\xCF\x83\xFF\xCE"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"\xC8\xBA\xC8\xBA", "\xE2\xB1\xA5\xE2\xB1\xA5"},  // a longer lower-case form
        {"", ""},
    };
    // The lowered text may be longer in bytes than its input, so only whole strings are compared.
    for (const auto& [text, lowered] : cases) EXPECT_EQ(to_lower_unicode(text), lowered) << text;
}

}  // namespace
}  // namespace zevra
