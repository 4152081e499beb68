// The file that keeps the notification module's scheduled requests.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "json_reader_cases.h"
#include "pending_store.h"
#include "temp_dir.h"

namespace zevra::native {
namespace {

using zevra::testing::TempDir;

// Round-trips quotes, a newline, non-ASCII text, an empty field and a negative time; the composed
// text has its keys in alphabetical order and "at" as a number.
TEST(PendingStore, WhatIsWrittenReadsBackEqual) {
    const std::vector<StoredRequest> requests{
        {{"zevra.reminder:a:1", "Call \"Ana\"", "Line one\nline two", "https://z.example/t/a"},
         1'900'000'000},
        {{"zevra.reminder:b:2", "Über café ☕", "", ""}, -5},
    };
    TempDir data;
    const auto file = data / pending_store_name;
    write_pending_store(file, requests);
    EXPECT_EQ(read_pending_store(file), requests);
    EXPECT_EQ(compose_pending_store({{{"a", "T", "", ""}, 5}}),
              R"([{"at":5,"body":"","id":"a","title":"T","url":""}])");
}

TEST(PendingStore, ADamagedFileReadsAsEmpty) {
    const std::string good = R"({"id":"a","title":"T","body":"","url":"","at":5})";
    // Each case breaks one rule: wrong top-level shape, "at" that is fractional, a string or out
    // of range, a missing key, a non-string id, or invalid UTF-8.
    const char* damaged[] = {
        "",
        "not json",
        "{}",
        "[1]",
        R"([{"id":"a","title":"T","body":"","url":"","at":1.5}])",
        R"([{"id":"a","title":"T","body":"","url":"","at":"5"}])",
        R"([{"id":"a","title":"T","body":"","at":5}])",
        R"([{"id":7,"title":"T","body":"","url":"","at":5}])",
        R"([{"id":"a","title":"T","body":"","url":"","at":1e400}])",
        "[{\"id\":\"\xff\",\"title\":\"T\",\"body\":\"\",\"url\":\"\",\"at\":5}]",
    };
    for (const char* text : damaged) {
        EXPECT_TRUE(parse_pending_store(text).empty()) << text;
    }
    // One bad request spoils the file rather than leaving half of it.
    EXPECT_EQ(parse_pending_store("[" + good + "]").size(), 1u);
    // A trailing null element, or text after the array, makes the whole file read as empty.
    EXPECT_TRUE(parse_pending_store("[" + good + ",null]").empty());
    EXPECT_TRUE(parse_pending_store("[" + good + "]x").empty());
}

TEST(PendingStore, ReadsJsonAsEveryReaderOfTheAppDoes) {
    // The predicate counts a text as accepted when it parses to at least one request; the two
    // templates are given to the shared reader cases.
    zevra::testing::expect_the_json_rules_of_every_reader({
        "scheduled-notifications.json",
        [](auto text) { return !parse_pending_store(text).empty(); },
        R"([{"id":"a","title":"T","body":"","url":"","at":5,"other":@}])",
        R"([{"id":"a","title":"T","body":"","url":"","at":@}])",
    });
}

TEST(PendingStore, AFileThatCannotBeReadIsEmptyAndNeverWaits) {
    TempDir data;
    const auto file = data / pending_store_name;
    EXPECT_TRUE(read_pending_store(file).empty());  // missing

    // A directory at the file's path must also read as empty.
    std::filesystem::create_directory(file);
    EXPECT_TRUE(read_pending_store(file).empty());
    std::filesystem::remove(file);

    // A named pipe with no writer would block a plain open for ever.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(read_pending_store(file).empty());
}

}  // namespace
}  // namespace zevra::native
