/*
 * Tests append_json_double, which writes the shortest digits that read back as the same double.
 * Whole numbers keep a .0 so the text stays a float, and magnitudes from 1e-6 to below 1e21 are
 * written plainly, with exponents beyond. NaN and both infinities become null.
 */
#include "util/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace zevra {
namespace {

// Wraps the appending call so each case compares one whole string.
std::string json_double(double value) {
    std::string out;
    append_json_double(out, value);
    return out;
}

TEST(JsonText, DoublesAreShortestAndKeepTheirFraction) {
    using limits = std::numeric_limits<double>;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {25.0, "25.0"},
        {300000.0, "300000.0"},
        {-1234567.0, "-1234567.0"},
        {1500.5, "1500.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e20, "100000000000000000000.0"},
        {1.5e20, "150000000000000000000.0"},
        {1e21, "1e+21"},
        {-2.5e22, "-2.5e+22"},
        {1e300, "1e+300"},
        {limits::max(), "1.7976931348623157e+308"},
        {0.000001, "0.000001"},
        {0.0000012345, "0.0000012345"},
        {1e-7, "1e-7"},
        {-1.5e-7, "-1.5e-7"},
        {limits::min(), "2.2250738585072014e-308"},
        {limits::denorm_min(), "5e-324"},
        {limits::quiet_NaN(), "null"},
        {limits::infinity(), "null"},
        {-limits::infinity(), "null"},
    };
    for (const auto& c : cases) {
        const std::string text = json_double(c.value);
        EXPECT_EQ(text, c.text) << c.text;
        // Non-finite values become null, which has no double to read back.
        if (!std::isfinite(c.value)) continue;
        // Every other form is a JSON number that reads back as the same double.
        const auto read = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(read.is_number_float()) << text;
        EXPECT_EQ(read.get<double>(), c.value) << text;
        // Equality cannot tell -0.0 from 0.0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(read.get<double>()), std::signbit(c.value)) << text;
    }
}

}  // namespace
}  // namespace zevra
