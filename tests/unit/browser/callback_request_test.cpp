#include "browser/callback_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevra {
namespace {

TEST(DecodeQueryValue, FollowsTheEscapeRules) {
    struct Case {
        std::string raw, decoded;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain-_.~", "plain-_.~"},
        {"%41", "A"},
        {"%4a%4A", "JJ"},
        {"a+b", "a b"},
        {"%2B", "+"},
        {"%+f", "\x0f"},
        {"%+F%+4", "\x0f\x04"},
        {"%zz", "%zz"},          // not hex: the '%' stays, the rest is read as it is
        {"%4", "%4"},            // a '%' among the last two bytes stays
        {"a%", "a%"},
        {"%%41", "%A"},
        {"%+", "% "},            // too short for an escape; the '+' is a space
        {"%++1", "%  1"},        // '+' then '+' is no escape; both '+' become spaces
        {"%-1", "%-1"},
        {"%C3%A9", "\u00e9"},    // two escapes of one UTF-8 character
        {"%C3", "\uFFFD"},       // a lone lead byte
        {"%FF%FEok", "\uFFFD\uFFFDok"},
        {"%00", std::string(1, '\0')},
    };
    for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_query_value(raw), decoded) << raw;
}

}  // namespace
}  // namespace zevra
