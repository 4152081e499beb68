#pragma once
// The cases every JSON reader of the app meets alike: arrays and objects are
// read up to 128 levels deep and refused one level deeper, 400,000 levels are
// refused without exhausting the stack, and a number beyond the range of a
// double is skipped wherever the reader skips any value, yet refused in a
// field.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zevra::testing {

struct JsonReaderUnderTest {
    std::string name;
    // Whether the reader takes the text as a whole.
    std::function<bool(std::string_view)> takes;
    // A document the reader takes whatever value stands for its "@", which
    // it skips; empty when the reader skips nothing.
    std::string skipping_document;
    // A document whose "@" is a field that takes no number beyond a double;
    // empty when the reader has no such field.
    std::string field_document;
};

// `levels` arrays, one inside the other, closed.
inline std::string nested_arrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// `levels` objects, each the member "a" of the one around it.
inline std::string nested_objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += R"({"a":)";
    return text + "null" + std::string(levels, '}');
}

inline void expect_the_json_rules_of_every_reader(const JsonReaderUnderTest& reader) {
    const auto with = [](std::string document, std::string_view value) {
        return document.replace(document.find('@'), 1, value);
    };
    // How many arrays and objects stand around the "@".
    const auto depth_at = [](std::string_view document) {
        std::size_t depth = 0;
        for (const char c : document.substr(0, document.find('@'))) {
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') --depth;
        }
        return depth;
    };
    struct Case {
        std::string what;
        std::string text;
        bool taken;
    };
    std::vector<Case> cases{
        {"400,000 levels", nested_arrays(400'000), false},
        {"400,000 levels, never closed", std::string(400'000, '['), false},
        {"200,000 objects", nested_objects(200'000), false},
    };
    if (const auto& document = reader.skipping_document; !document.empty()) {
        const std::size_t around = depth_at(document);
        cases.push_back({"128 levels where values are skipped",
                         with(document, nested_arrays(128 - around)), true});
        cases.push_back({"129 levels where values are skipped",
                         with(document, nested_arrays(129 - around)), false});
        cases.push_back({"128 objects where values are skipped",
                         with(document, nested_objects(128 - around)), true});
        cases.push_back({"129 objects where values are skipped",
                         with(document, nested_objects(129 - around)), false});
        cases.push_back({"400,000 levels where values are skipped",
                         with(document, nested_arrays(400'000)), false});
        cases.push_back({"1e400 where values are skipped", with(document, "1e400"), true});
        cases.push_back({"-1E+999 deeper where values are skipped",
                         with(document, R"([{"n":-1E+999}])"), true});
    }
    if (!reader.field_document.empty()) {
        cases.push_back({"1e400 in a field", with(reader.field_document, "1e400"), false});
        cases.push_back({"-1e400 in a field", with(reader.field_document, "-1e400"), false});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(reader.takes(c.text), c.taken) << reader.name << ": " << c.what;
    }
}

}  // namespace zevra::testing
