/*
 * Tests parse_ledger, the strict reader of the handled map in reminders.json, and read_ledger,
 * which loads that file from a directory. Accepted forms are an object whose handled member maps
 * ids to integer times, an object without handled, and an array holding a single object that is
 * taken as the map itself; unknown keys are skipped whatever their value. Failures cover any value
 * but a whole 64-bit integer, a repeated handled key, trailing text, a byte order mark and invalid
 * UTF-8.
 */
#include "state/ledger_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "temp_dir.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

TEST(ParseLedger, AcceptedForms) {
    // Inside handled the last of repeated ids wins, while repeats outside it are ignored; keys
    // such as "1e400" and the empty string are ordinary ids, and -0 reads as 0.
    const struct {
        std::string_view text;
        Ledger expected;
    } cases[] = {
        {R"({"handled":{"r1":1740823200,"r2":-5}})", {{"r1", 1740823200}, {"r2", -5}}},
        {R"({"handled":{}})", {}},
        {"{}", {}},
        {R"({"version":[1,{"x":null}],"handled":{"a":0}})", {{"a", 0}}},
        {R"({"other":1,"other":2,"handled":{"a":1}})", {{"a", 1}}},
        {R"({"handled":{"a":1,"b":2,"a":3}})", {{"a", 3}, {"b", 2}}},
        {R"({"x":{"a":1,"a":"b"},"handled":{"a":1},"x":[null,1.5]})", {{"a", 1}}},
        // Numbers beyond a double are skipped like any other value.
        {R"({"note":1e400,"handled":{"a":1},"more":[-1E+999,{"x":0.5e309}]})", {{"a", 1}}},
        {R"({"handled":{"1e400":2},"note":"1e400"})", {{"1e400", 2}}},
        {R"({"handled":{"":9223372036854775807,"x":-9223372036854775808,"z":-0}})",
         {{"", INT64_MAX}, {"x", INT64_MIN}, {"z", 0}}},
        {R"([{"a":7}])", {{"a", 7}}},
        {"[]", {}},
        {" \r\n\t{\"handled\":{\"\\u00e9\":1}}\n", {{"\xC3\xA9", 1}}},
    };
    for (const auto& c : cases) {
        const auto ledger = parse_ledger(c.text);
        ASSERT_TRUE(ledger) << c.text;
        EXPECT_EQ(*ledger, c.expected) << c.text;
    }
}

TEST(ParseLedger, Failures) {
    // Times must fit int64 and be written without fraction, exponent or leading zero; a repeated
    // id fails if any of its values is bad, even one a later value would replace, and an
    // out-of-range number is skipped only outside handled.
    const std::string_view cases[] = {
        "",
        "null",
        R"("handled")",
        R"({"handled":{"a":1}} x)",
        R"({"handled":{"a":1},})",
        R"({"handled":{"a":1},"handled":{"b":2}})",
        R"({"handled":null})",
        R"({"handled":[]})",
        R"({"handled":{"a":9223372036854775808}})",
        R"({"handled":{"a":-9223372036854775809}})",
        R"({"handled":{"a":18446744073709551616}})",
        R"({"handled":{"a":5.0}})",
        R"({"handled":{"a":1e3}})",
        R"({"handled":{"a":-1E0}})",
        R"({"handled":{"a":"5"}})",
        R"({"handled":{"a":true}})",
        R"({"handled":{"a":null}})",
        R"({"handled":{"a":01}})",
        // An id given twice fails on a bad value, first or last.
        R"({"handled":{"a":"x","a":1}})",
        R"({"handled":{"a":0.5,"a":1}})",
        R"({"handled":{"a":null,"a":1}})",
        R"({"handled":{"a":1,"a":true}})",
        R"({"handled":{"a":1,"b":2,"a":{}}})",
        R"({"handled":{"a":[],"a":1}})",
        R"([{"a":"x","a":1}])",
        R"({"handled":{"a":1e400}})",
        R"({"handled":{"a":1,"a":-1e400}})",
        R"({"note":01e400,"handled":{}})",
        R"({"note":1e400x,"handled":{}})",
        R"([{"a":1},{"b":2}])",
        R"([null])",
        "[{}]\f",
        "\xEF\xBB\xBF{\"handled\":{}}",
        "{\"handled\":{\"\xFF\":1}}",
    };
    for (const auto& text : cases) EXPECT_EQ(parse_ledger(text), std::nullopt) << text;
}

TEST(ReadLedger, ReadsTheFileAndFallsBackToEmpty) {
    testing::TempDir scratch;
    // With no file at all the ledger is empty.
    EXPECT_EQ(read_ledger(scratch.path()), Ledger{});

    std::ofstream(scratch.path() / "reminders.json") << R"({"handled":{"r":3}})";
    EXPECT_EQ(read_ledger(scratch.path()), (Ledger{{"r", 3}}));

    std::ofstream(scratch.path() / "reminders.json") << R"({"handled":{"r":3.5}})";
    // A file that fails to parse falls back to empty, as does a directory standing where the file
    // should be.
    EXPECT_EQ(read_ledger(scratch.path()), Ledger{});

    fs::remove(scratch.path() / "reminders.json");
    fs::create_directory(scratch.path() / "reminders.json");
    EXPECT_EQ(read_ledger(scratch.path()), Ledger{});

    // A named pipe with no writer is read as unreadable, without waiting.
    fs::remove(scratch.path() / "reminders.json");
    ASSERT_EQ(::mkfifo((scratch.path() / "reminders.json").c_str(), 0600), 0);
    EXPECT_EQ(read_ledger(scratch.path()), Ledger{});
}

}  // namespace
}  // namespace zevra
