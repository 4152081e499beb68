// Every JSON reader of the app against the same hostile texts: one reading
// rule for nesting (by whether the reader builds a tree) and for numbers
// beyond a double, whoever wrote the text.

#include <gtest/gtest.h>

#include <variant>

#include "api/answer.h"
#include "api/records_json.h"
#include "helper/knock/helper_status.h"
#include "helper/knock/socket_knock.h"
#include "json_reader_cases.h"
#include "lib/page_message.h"
#include "state/ledger_file.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "util/json_document.h"
#include "util/json_id_list.h"

namespace zevra {
namespace {

using testing::expect_the_json_rules_of_every_reader;
using testing::JsonReaderUnderTest;

// A 2xx answer of the focus state, as the account loop reads it.
bool focus_state_answer_reads(std::string_view body) {
    const auto value = judge_answer(HttpExchange{.status = 200, .body = std::string(body)});
    return value && read_record<FocusState>(*value).has_value();
}

// What the app reads from a real data folder holding `text` as `name`.
template <typename Read>
auto read_as_file(std::string_view name, std::string_view text, Read read) {
    const testing::TempDir data_dir;
    data_dir.write(name, text);
    return read(data_dir.path());
}

TEST(JsonReaders, EveryReaderLimitsNestingByItsKindAndSkipsNumbersBeyondADouble) {
    const JsonReaderUnderTest readers[] = {
        {"settings.json", [](auto text) { return parse_settings(text).has_value(); },
         R"({"other":@,"email":"x","api_url":"http://a"})", R"({"email":@})", JsonDepth::any,
         [](auto text) {
             const Settings read = read_as_file("settings.json", text, read_settings);
             return read.email == "x" && read.api_url == "http://a";
         }},
        {"reminders.json", [](auto text) { return parse_ledger(text).has_value(); },
         R"({"other":@,"handled":{"a":1}})", R"({"handled":{"a":@}})", JsonDepth::any,
         [](auto text) { return read_as_file("reminders.json", text, read_ledger) == Ledger{{"a", 1}}; }},
        {"status.json", [](auto text) { return parsed_status(parse_helper_status(text)) != nullptr; },
         R"({"other":@,"version":"1"})", R"({"version":@})"},
        {"the service's answer", focus_state_answer_reads, R"({"other":@,"guards":[]})",
         R"({"session":{"startedAt":"2026-01-01T00:00:00Z","planned":@}})"},
        {"the helper's reply",
         [](auto text) {
             return std::holds_alternative<knock_outcome::Answered>(read_knock_reply(text));
         },
         R"({"ok":true,"other":@})", ""},
        {"the page's message", [](auto text) { return read_page_message(text).has_value(); },
         R"({"token":"t","id":1,"name":"refresh","other":@})",
         R"({"token":"t","id":@,"name":"refresh"})"},
        {"the notification module's id list",
         [](auto text) { return parse_id_list(text).has_value(); }, "", R"(["a",@])"},
    };
    for (const auto& reader : readers) expect_the_json_rules_of_every_reader(reader);
}

TEST(JsonReaders, ANumberBeyondADoubleUnderAnUnknownKeyLeavesTheRestAsRead) {
    const StatusRead status = parse_helper_status(R"({"extra":1e400,"version":"1"})");
    ASSERT_TRUE(parsed_status(status));
    EXPECT_EQ(parsed_status(status)->version, "1");

    const auto answer = judge_answer(HttpExchange{.status = 200, .body = R"({"extra":1e400})"});
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, nlohmann::json::parse(R"({"extra":1e308})"));
}

TEST(JsonReaders, TooDeepATextSaysWhereItGoesTooDeep) {
    struct Case {
        std::string text;
        std::string error;  // empty: the text is readable
    };
    const Case cases[] = {
        {testing::nested_arrays(128), ""},
        {testing::nested_arrays(129), "syntax error at line 1, column 129: more than 128 levels of "
                                      "nested arrays and objects"},
        {"[\n{\"a\":" + testing::nested_arrays(127) + "}]", "line 2, column 132"},
        {std::string(400'000, '['), "line 1, column 129"},
        // Brackets inside strings are text, escaped quotation marks included.
        {"[\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"]", ""},
        {"\xEF\xBB\xBF[]", "syntax error at line 1, column 1: a byte-order mark is not JSON"},
        {std::string("[]\0", 3), "syntax error at byte 3: a NUL byte is not JSON"},
    };
    for (const Case& c : cases) {
        const auto readable = readable_json_text(c.text, JsonDepth::limited);
        if (c.error.empty()) {
            EXPECT_TRUE(readable) << c.text.substr(0, 40);
            continue;
        }
        ASSERT_FALSE(readable) << c.text.substr(0, 40);
        EXPECT_NE(readable.error().find(c.error), std::string::npos) << readable.error();
    }
    // The helper's status carries the text into its issue.
    const StatusRead status = parse_helper_status(testing::nested_arrays(400'000));
    const auto* deep = std::get_if<status_read::Unparsable>(&status);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->text,
              "syntax error at line 1, column 129: more than 128 levels of nested arrays and objects");
}

TEST(JsonReaders, ANumberBeyondADoubleKeepsThePlaceOfEverythingAfterIt) {
    // The stand-in is as long as the number, so the reader's line and column
    // after it are those of the text as written.
    const auto place_of_error = [](std::string_view text) {
        const StatusRead read = parse_helper_status(text);
        const auto* bad = std::get_if<status_read::Unparsable>(&read);
        return bad ? bad->text.substr(0, bad->text.find(':')) : std::string("parsed");
    };
    EXPECT_EQ(place_of_error("{\"a\":1e400,\n \"b\":-1E+999 x}"), "parse error at line 2, column 14");
    EXPECT_EQ(readable_json_text("[1e400,-1E+999,1e5,\"1e400\"]", JsonDepth::any).value(),
              "[1e308,-1e308 ,1e5,\"1e400\"]");
}

TEST(JsonReaders, ANumberFieldTakesNumbersWithinADouble) {
    struct Case {
        std::string json;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"5", 5.0},
        {"-0.25", -0.25},
        {"1.7e307", 1.7e307},
        {"9e307", 9e307},
        {"1e308", std::nullopt},  // as far as one beyond the range reads
        {"-1e308", std::nullopt},
        {"\"5\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_double(nlohmann::json::parse(c.json)), c.value) << c.json;
    }
}

}  // namespace
}  // namespace zevra
