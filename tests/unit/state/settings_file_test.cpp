/*
 * Tests the settings file from both sides. read_text writes raw bytes into a fresh scratch
 * directory as settings.json and passes that directory to read_settings. The other tests call
 * settings_text and save_settings directly. The accepted-forms table fixes the two input shapes, a
 * keyed object and a positional array, and which quirks still pass. The failure table fixes that
 * any rejected input leaves the whole Settings empty rather than partly filled, and the last test
 * requires saved bytes to equal settings_text and to read back unchanged.
 */
#include "state/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "temp_dir.h"
#include "util/read_file.h"

namespace zevra {

// How gtest shows the value in a failure.
void PrintTo(const Settings& settings, std::ostream* out) {
    // Each field prints as key="value" or key=absent, so an empty string and a missing field look
    // different in failure output.
    const auto field = [&](const char* key, const std::optional<std::string>& value) {
        *out << key << '=' << (value ? '"' + *value + '"' : std::string("absent")) << ' ';
    };
    field("email", settings.email);
    field("name", settings.name);
    field("helper_email", settings.helper_email);
    field("api_url", settings.api_url);
    field("web_url", settings.web_url);
}

namespace {

namespace fs = std::filesystem;

// Binary mode writes the text byte for byte, so carriage returns and embedded NUL characters reach
// the parser unchanged. The temporary ofstream is closed at the end of the statement, before
// read_settings opens the file.
Settings read_text(const std::string& text) {
    testing::TempDir scratch;
    std::ofstream(scratch.path() / "settings.json", std::ios::binary) << text;
    return read_settings(scratch.path());
}

Settings with_email(std::string email) {
    Settings settings;
    settings.email = std::move(email);
    return settings;
}

// The array form is positional in the order email, name, helper_email, api_url, web_url and may be
// shorter. In either form null means absent. Keys match case-sensitively after escapes are
// decoded. Unknown keys may repeat and hold any value, and string contents are kept untrimmed.
TEST(ReadSettings, AcceptedForms) {
    Settings all;
    all.email = "a@example.com";
    all.name = "Ann";
    all.helper_email = "h@example.com";
    all.api_url = "http://127.0.0.1:9";
    // An empty string is a present value, distinct from an absent one.
    all.web_url = "";
    Settings name_and_web;
    name_and_web.name = "N";
    name_and_web.web_url = "w";

    const struct {
        std::string text;
        Settings expected;
    } cases[] = {
        {R"({"email":"a@example.com","name":"Ann","helper_email":"h@example.com",)"
         R"("api_url":"http://127.0.0.1:9","web_url":""})",
         all},
        {R"(["a@example.com","Ann","h@example.com","http://127.0.0.1:9",""])", all},
        {R"(["x@example.com"])", with_email("x@example.com")},
        {"[]", {}},
        {"{}", {}},
        {R"([null,"N",null,null,"w"])", name_and_web},
        {R"({"email":null,"name":"N","web_url":"w"})", name_and_web},
        {" \t\r\n{\"email\":\"x\"} \t\r\n", with_email("x")},
        {R"({"Email":"ignored","email":"x"})", with_email("x")},
        {R"({"extra":[1,{"a":true}],"email":"x","extra":-0.5})", with_email("x")},
        {R"({"email":"x","other":null,"other":{}})", with_email("x")},
        {R"({"email":"  spaced  "})", with_email("  spaced  ")},
        {R"({"email":"\u00e9\ud83d\ude00\n"})", with_email("\xC3\xA9\xF0\x9F\x98\x80\n")},
        {R"({"em\u0061il":"x"})", with_email("x")},
        // Numbers beyond a double under other keys are skipped like any value.
        {R"({"big":1e400,"email":"x","small":-1e400,"deep":[{"n":12e999}]})", with_email("x")},
        {R"({"email":"1e400","name":"a\"1e400"})", [] {
             Settings settings = with_email("1e400");
             settings.name = "a\"1e400";
             return settings;
         }()},
    };
    // Streaming the input text labels the failing row.
    for (const auto& c : cases) EXPECT_EQ(read_text(c.text), c.expected) << c.text;
}

// Rejected inputs include trailing commas or text, comments, and duplicate known keys, even when
// spelled with an escape or both null. Also rejected are wrong value types, arrays longer than
// five, non-string array items and top-level scalars. So are out-of-range numbers in a known field
// or in malformed number syntax, a leading byte-order mark, invalid UTF-8 or lone surrogates, raw
// control characters inside strings, and whitespace outside JSON's four kinds, including NUL.
TEST(ReadSettings, AnyFailureLeavesEveryFieldAbsent) {
    const std::string cases[] = {
        "",
        "   ",
        R"({"email":"x",})",
        R"({"email":"x"} // note)",
        R"({"email":"x"} x)",
        R"({"email":"x"}{})",
        R"({"email":"x","email":"y"})",
        R"({"email":"x","em\u0061il":"x"})",
        R"({"web_url":null,"web_url":null})",
        R"({"email":5})",
        R"({"email":true})",
        R"({"name":["x"]})",
        R"(["a","b","c","d","e",null])",
        R"(["a",1])",
        R"("a@example.com")",
        R"({"email":1e400})",
        R"(["x",-1e400])",
        R"({"email":"x","big":01e400})",
        R"({"email":"x","big":1e400.5})",
        "null",
        "42",
        "\xEF\xBB\xBF{\"email\":\"x\"}",
        "{\"email\":\"\xC3\x28\"}",
        "{\"email\":\"\xED\xA0\x80\"}",
        R"({"email":"\ud800"})",
        "{\"email\":\"a\tb\"}",
        "{\"email\":\"x\"}\v",
        "{\"email\":\"x\"}\xC2\xA0",
        std::string("{\"email\":\"x\"}\0", 14),
        std::string("{\"email\":\"x\"}\0 trailing", 23),
    };
    for (const auto& text : cases) EXPECT_EQ(read_text(text), Settings{}) << text;
}

TEST(ReadSettings, MissingOrUnreadableFileLeavesEveryFieldAbsent) {
    testing::TempDir scratch;
    EXPECT_EQ(read_settings(scratch.path()), Settings{});
    EXPECT_EQ(read_settings(scratch.path() / "missing"), Settings{});
    fs::create_directory(scratch.path() / "settings.json");
    EXPECT_EQ(read_settings(scratch.path()), Settings{});
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));

    // A named pipe with no writer is read as unreadable, without waiting.
    fs::remove(scratch.path() / "settings.json");
    // mkfifo must succeed here, or the next check would only repeat the missing-file case.
    ASSERT_EQ(::mkfifo((scratch.path() / "settings.json").c_str(), 0600), 0);
    EXPECT_EQ(read_settings(scratch.path()), Settings{});
}

// Output lists only present fields, one per line with two-space indent, in the fixed order email,
// name, helper_email, api_url, web_url regardless of assignment order. An empty Settings gives
// just {}.
TEST(SettingsText, ExactBytes) {
    Settings email_and_name;
    email_and_name.email = "a@example.com";
    email_and_name.name = "Ann";
    Settings escapes;
    escapes.helper_email = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9", 16);
    Settings reordered;
    reordered.web_url = "w";
    reordered.email = "";

    const struct {
        Settings settings;
        std::string expected;
    } cases[] = {
        {{}, "{}"},
        {email_and_name, "{\n  \"email\": \"a@example.com\",\n  \"name\": \"Ann\"\n}"},
        {escapes,
         "{\n  \"helper_email\": \"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\"\n}"},
        {reordered, "{\n  \"email\": \"\",\n  \"web_url\": \"w\"\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(settings_text(c.settings), c.expected);
}

TEST(SaveSettings, WritesTheFileAndReadsBackTheSame) {
    testing::TempDir scratch;
    // Two missing directory levels show that save_settings creates parents.
    const auto data_dir = scratch.path() / "not" / "yet";
    Settings settings;
    settings.email = "a@example.com";
    settings.api_url = "https://api.example.com/";
    // A control byte and quotes check that escaping survives the round trip.
    settings.web_url = "\x01\"odd\"";

    save_settings(data_dir, settings);

    EXPECT_EQ(read_whole_file(data_dir / "settings.json").value(), settings_text(settings));
    EXPECT_EQ(read_settings(data_dir), settings);
    // No settings.tmp is left behind once the save succeeds.
    EXPECT_FALSE(fs::exists(data_dir / "settings.tmp"));
}

}  // namespace
}  // namespace zevra
