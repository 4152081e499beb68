#pragma once
// The cases every JSON reader of the app meets alike: a reader that builds a
// tree reads arrays and objects up to 128 levels deep and refuses one level
// deeper; a reader that takes the events as they come skips a value of any
// depth where it skips any value; 400,000 levels neither exhaust the stack;
// and a number beyond the range of a double is skipped wherever the reader
// skips any value, yet refused in a field.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_document.h"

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
    // How deep the reader reads: limited when it builds a tree.
    JsonDepth depth = JsonDepth::limited;
    // For the reader of one of the app's files: whether the real reader,
    // given a real file holding the text, keeps what `skipping_document`
    // holds besides its "@"; empty for other readers.
    std::function<bool(std::string_view)> keeps_the_rest_of_a_file{};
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
        bool in_skipping_document = false;
    };
    // Only a reader that builds nothing takes more than 128 levels; each such
    // reader reads an object and skips a member it does not know, as "a".
    const bool any_depth = reader.depth == JsonDepth::any;
    std::vector<Case> cases{
        {"400,000 levels", nested_arrays(400'000), false},
        {"400,000 levels, never closed", std::string(400'000, '['), false},
        {"200,000 objects", nested_objects(200'000), any_depth},
    };
    if (const auto& document = reader.skipping_document; !document.empty()) {
        const std::size_t around = depth_at(document);
        const std::vector<Case> skipped{
            {"128 levels", nested_arrays(128 - around), true},
            {"129 levels", nested_arrays(129 - around), any_depth},
            {"128 objects", nested_objects(128 - around), true},
            {"129 objects", nested_objects(129 - around), any_depth},
            {"300 levels", nested_arrays(300), any_depth},
            {"400,000 levels", nested_arrays(400'000), any_depth},
            {"400,000 levels, never closed", std::string(400'000, '['), false},
            {"200,000 objects", nested_objects(200'000), any_depth},
            {"1e400", "1e400", true},
            {"-1E+999 deeper", R"([{"n":-1E+999}])", true},
            {"1e400 300 levels deep", std::string(300, '[') + "1e400" + std::string(300, ']'),
             any_depth},
        };
        for (const Case& c : skipped) {
            cases.push_back({c.what + " where values are skipped", with(document, c.text), c.taken,
                             /*in_skipping_document=*/true});
        }
    }
    if (!reader.field_document.empty()) {
        cases.push_back({"1e400 in a field", with(reader.field_document, "1e400"), false});
        cases.push_back({"-1e400 in a field", with(reader.field_document, "-1e400"), false});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(reader.takes(c.text), c.taken) << reader.name << ": " << c.what;
        if (c.in_skipping_document && reader.keeps_the_rest_of_a_file) {
            // A value it cannot take costs the whole file, as any failure does.
            EXPECT_EQ(reader.keeps_the_rest_of_a_file(c.text), c.taken)
                << reader.name << " as a file: " << c.what;
        }
    }
}

}  // namespace zevra::testing
