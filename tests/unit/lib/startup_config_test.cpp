/*
 * Tests for the small startup helpers: normalising a base URL, reading a trimmed environment
 * variable, choosing between a variable and a stored value, choosing the data folder, and spotting
 * the hidden-start argument. Each test sets or clears variables with ScopedEnv for the length of a
 * block, so the cases do not affect each other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/config.h"
#include "lib/startup_config.h"
#include "scoped_env.h"

namespace zevra {
namespace {

using testing::ScopedEnv;

TEST(BaseUrl, KeepsOnlyHttpAndHttpsWithoutTrailingSlashes) {
    struct Case {
        std::optional<std::string> value;
        std::string expected;
    };
    const std::string fallback = default_base_url;
    const std::vector<Case> cases = {
        {"http://localhost:8000/", "http://localhost:8000"},
        {"https://x.example///", "https://x.example"},
        {"https://", "https:"},
        {"http://", "http:"},
        {"localhost:8000", fallback},
        {"HTTPS://x.example", fallback},
        {" http://x", fallback},
        {"", fallback},
        {std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base_url(c.value), c.expected) << c.value.value_or("<nothing>");
    }
}

// Trimming covers Unicode spaces such as U+3000 as well as ASCII ones. A value that is all white
// space, or that is not valid UTF-8, reads as unset.
TEST(EnvNonempty, TrimsUnicodeWhiteSpaceAndTreatsBlankAsUnset) {
    {
        ScopedEnv env("ZEVRA_TEST_VAR", "  http://localhost:8000/ \u3000");
        EXPECT_EQ(env_nonempty("ZEVRA_TEST_VAR"), "http://localhost:8000/");
    }
    {
        ScopedEnv env("ZEVRA_TEST_VAR", " \t ");
        EXPECT_EQ(env_nonempty("ZEVRA_TEST_VAR"), std::nullopt);
    }
    {
        ScopedEnv env("ZEVRA_TEST_VAR", "\xff\xfe");
        EXPECT_EQ(env_nonempty("ZEVRA_TEST_VAR"), std::nullopt);
    }
    {
        ScopedEnv env("ZEVRA_TEST_VAR", std::nullopt);
        EXPECT_EQ(env_nonempty("ZEVRA_TEST_VAR"), std::nullopt);
    }
}

TEST(ChooseBase, VariableBeforeStoredValueAndStoredValuesAreNotTrimmed) {
    // A variable holding only spaces counts as unset, so the stored value is used. The stored
    // value is not trimmed, so a leading space makes it fail the scheme check and fall back to the
    // default. Once the variable holds a real value, it is trimmed and wins.
    ScopedEnv spaces("ZEVRA_API_URL", "   ");
    EXPECT_EQ(choose_base("ZEVRA_API_URL", "http://x/"), "http://x");
    EXPECT_EQ(choose_base("ZEVRA_API_URL", " http://x/"), default_base_url);
    EXPECT_EQ(choose_base("ZEVRA_API_URL", std::nullopt), default_base_url);
    ScopedEnv set("ZEVRA_API_URL", " http://localhost:8000/ ");
    EXPECT_EQ(choose_base("ZEVRA_API_URL", "http://x/"), "http://localhost:8000");
}

// The variable is used exactly as written, spaces included; only an empty value falls back to the
// given folder.
TEST(ChooseDataDir, UsesTheVariableExactlyUnlessEmpty) {
    {
        ScopedEnv env("ZEVRA_DESKTOP_DIR", " /tmp/with spaces ");
        EXPECT_EQ(choose_data_dir("/app/data"), " /tmp/with spaces ");
    }
    {
        ScopedEnv env("ZEVRA_DESKTOP_DIR", "");
        EXPECT_EQ(choose_data_dir("/app/data"), "/app/data");
    }
}

// Any position counts, including the first. The match is exact, so a different case or an added
// "=1" does not count.
TEST(StartedHidden, OnlyTheExactArgumentAnywhereCounts) {
    using Args = std::vector<std::string>;
    EXPECT_TRUE(started_hidden(Args{"zevra", "a", "--hidden"}));
    EXPECT_TRUE(started_hidden(Args{"--hidden"}));
    EXPECT_FALSE(started_hidden(Args{"zevra", "--Hidden"}));
    EXPECT_FALSE(started_hidden(Args{"zevra", "--hidden=1"}));
    EXPECT_FALSE(started_hidden(Args{"zevra"}));
}

}  // namespace
}  // namespace zevra
