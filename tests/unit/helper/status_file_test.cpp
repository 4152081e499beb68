/*
 * Tests how the helper folder is found from two environment variables, how OS errors are worded,
 * and how a status text or file becomes a StatusRead. The parse cases cover both forms of the
 * status: a JSON object read by field name and a 19-element array read by position. Nulls count as
 * absent, duplicates of known fields are refused, and each error text says where the reading
 * stopped. The file cases cover missing, directory, empty and good files. A full knock then runs
 * over a real temporary helper folder, so that pipes, deep nesting and oversized files are
 * reported as the status while the socket outcome is still reached.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "helper/knock/helper_dir.h"
#include "helper/knock/helper_status.h"
#include "helper/knock/knock.h"
#include "util/os_error.h"
#include "json_reader_cases.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(HelperDir, FollowsTheTwoVariables) {
    struct Case {
        std::optional<std::string> var_dir, root;
        std::string expected;
    };
    // With neither variable set, or both empty, the default folder is used. A set root is
    // prefixed, and slashes collapse at the join, so "///var/x" under "/tmp/r/" gives
    // "/tmp/r/var/x". A value that is not UTF-8 counts as unset, and spaces are kept as they are.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/usr/local/var/zevra-focus"},
        {"", "", "/usr/local/var/zevra-focus"},  // empty counts as unset
        {"/srv/helper", std::nullopt, "/srv/helper"},
        {std::nullopt, "/tmp/r", "/tmp/r/usr/local/var/zevra-focus"},
        {"///var/x", "/tmp/r", "/tmp/r/var/x"},
        {"var/x", "/tmp/r/", "/tmp/r/var/x"},
        {" /spaced ", std::nullopt, " /spaced "},  // not trimmed
        {"\xff/bad", std::nullopt, "/usr/local/var/zevra-focus"},  // not UTF-8: unset
    };
    for (const Case& c : cases) {
        // Both variables are set anew for every case, std::nullopt standing for an unset one.
        ScopedEnv var_dir("ZEVRA_FOCUS_VAR_DIR", c.var_dir);
        ScopedEnv root("ZEVRA_FOCUS_ROOT", c.root);
        EXPECT_EQ(helper_var_dir(), c.expected) << c.var_dir.value_or("-") << " " << c.root.value_or("-");
    }
}

// The text is the system's description followed by the number in parentheses; last_os_error_text
// reads the current errno, which is why errno is set just before.
TEST(OsErrorText, DescriptionThenNumber) {
    EXPECT_EQ(os_error_text(ECONNREFUSED), "Connection refused (os error 111)");
    errno = ENOENT;
    EXPECT_EQ(last_os_error_text(), "No such file or directory (os error 2)");
}

// Where the reading stopped, or the status it made.
struct Parse {
    std::string json;
    std::string error_part;  // empty: the text parses
};

TEST(HelperStatusParse, RefusesWhatDoesNotFitAndSaysWhy) {
    // The array form takes exactly 19 elements: 19 nulls parse, while 20 give the invalid-length
    // error, like the two-element array.
    std::string array19 = "[";
    std::string array20 = "[";
    for (int i = 0; i < 19; ++i) array19 += i ? ",null" : "null";
    for (int i = 0; i < 20; ++i) array20 += i ? ",null" : "null";
    array19 += "]";
    array20 += "]";
    // Each error case only needs its fragment somewhere in the reader's text, so fragments pin the
    // kind of fault and, for nested values, the path such as `holding[0].until`. Duplicate keys
    // are refused for known struct fields but accepted for unknown keys and for heartbeat map
    // keys.
    const Parse cases[] = {
        {"", "line 1, column 1"},
        {"null", "invalid type: null, expected struct HelperStatus"},
        {"\"x\"", "expected struct HelperStatus"},
        {R"({"version":"1","version":"2"})", "duplicate field `version`"},
        {R"(["a","b"])", "invalid length 2, expected struct HelperStatus with 19 elements"},
        {array20, "invalid length 20, expected struct HelperStatus with 19 elements"},
        {R"({"browsers":["Safari",null]})", "invalid type: null, expected a string at `browsers[1]`"},
        {R"({"enforcing":"yes"})", "expected a boolean at `enforcing`"},
        {R"({"heartbeats":{"a":null}})", "expected a string at `heartbeats[\"a\"]`"},
        {R"({"holding":[null]})", "expected struct HoldingLine at `holding[0]`"},
        {R"({"holding":[["1","n"]]})", "struct HoldingLine with 3 elements at `holding[0]`"},
        {R"({"guards":[[1,2]]})", "struct GuardLine with 8 elements at `guards[0]`"},
        {R"({"guards":[{"id":"a","id":"b"}]})", "duplicate field `id` at `guards[0]`"},
        {R"({"holding":[{"until":5}]})", "expected a string at `holding[0].until`"},
        {R"({} x)", "line 1, column 4"},
        {"\xEF\xBB\xBF{}", "byte-order mark"},
        {std::string("{}\0", 3), "NUL"},
        {"{\"notes\":[\"\xff\"]}", "line 1"},  // not UTF-8
        // What parses.
        {" \t\r\n{}\n", ""},
        {R"({"other":1,"more":[null,{}],"other":2})", ""},  // unknown keys: skipped, even twice
        {array19, ""},
        {R"({"heartbeats":{"a":"1","a":"2"}})", ""},
        {R"({"guards":[{"id":"g","holding":true,"enforceable_here":null}],"hosts":[]})", ""},
    };
    for (const Parse& c : cases) {
        const StatusRead read = parse_helper_status(c.json);
        // An empty fragment marks text that must parse; anything else must come back as
        // Unparsable.
        if (c.error_part.empty()) {
            EXPECT_TRUE(parsed_status(read)) << c.json;
            continue;
        }
        const auto* bad = std::get_if<status_read::Unparsable>(&read);
        ASSERT_TRUE(bad) << c.json;
        EXPECT_NE(bad->text.find(c.error_part), std::string::npos) << c.json << " → " << bad->text;
    }
}

TEST(HelperStatusParse, ReadsBothFormsWithNullsAsAbsent) {
    // Nulls become empty optionals, as with `at` and `enforcing`; a holding line may be an object
    // or a three-element array, and its missing members become nullopt.
    const StatusRead object = parse_helper_status(R"({
        "version":"2.1","at":null,"enforcing":null,"online":false,"stale":true,
        "policy_source":"this machine","last_error":"HTTP 401","boot_id_reported":false,
        "boot_id":"b1","boot_id_served":"b2","session":true,
        "holding":[{"id":"h","name":"Work"},["h2",null,"restart"]],
        "browsers":["Google Chrome","Safari"],
        "heartbeats":{"com.google.Chrome":"old","com.google.Chrome":"new"},
        "notes":["","note"]})");
    ASSERT_TRUE(parsed_status(object));
    const HelperStatus& s = *parsed_status(object);
    EXPECT_EQ(s.version, "2.1");
    EXPECT_FALSE(s.at);
    EXPECT_FALSE(s.enforcing);
    EXPECT_EQ(s.online, false);
    EXPECT_EQ(s.stale, true);
    EXPECT_EQ(s.boot_id_served, "b2");
    ASSERT_TRUE(s.holding);
    EXPECT_EQ(*s.holding, (std::vector<HoldingLine>{{"h", "Work", std::nullopt},
                                                    {"h2", std::nullopt, "restart"}}));
    EXPECT_EQ(s.heartbeats->at("com.google.Chrome"), "new");  // the last value wins
    EXPECT_EQ(*s.notes, (std::vector<std::string>{"", "note"}));

    // Position decides the field in the array form: here index 0 is version, 1 is at, 3 is
    // enforcing and 16 is browsers, out of 19.
    const StatusRead array = parse_helper_status(
        R"(["1.0","2026-01-01T00:00:00Z",null,true,null,null,null,null,null,null,null,null,null,
            null,null,null,["Brave"],null,null])");
    ASSERT_TRUE(parsed_status(array));
    EXPECT_EQ(parsed_status(array)->version, "1.0");
    EXPECT_EQ(parsed_status(array)->at, "2026-01-01T00:00:00Z");
    EXPECT_EQ(parsed_status(array)->enforcing, true);
    EXPECT_EQ(parsed_status(array)->browsers, std::vector<std::string>{"Brave"});

    // Unknown keys alone leave every field at its default value.
    EXPECT_EQ(*parsed_status(parse_helper_status(R"({"unknown":1})")), HelperStatus{});
}

TEST(StatusFile, MissingUnreadableOrParsed) {
    TempDir dir;
    // A path that does not exist reads as Missing, not Unreadable.
    EXPECT_TRUE(std::holds_alternative<status_read::Missing>(read_status_file(dir / "status.json")));

    // A directory at the path reads as Unreadable, carrying the EISDIR text.
    std::filesystem::create_directory(dir / "status.json");
    const StatusRead directory = read_status_file(dir / "status.json");
    ASSERT_TRUE(std::holds_alternative<status_read::Unreadable>(directory));
    EXPECT_EQ(std::get<status_read::Unreadable>(directory).text, os_error_text(EISDIR));

    // An empty file is read but fails to parse, unlike a missing one.
    dir.write("other/status.json", "");
    EXPECT_TRUE(std::holds_alternative<status_read::Unparsable>(read_status_file(dir / "other/status.json")));
    dir.write("good/status.json", R"({"version":"3"})");
    const StatusRead good = read_status_file(dir / "good/status.json");
    ASSERT_TRUE(parsed_status(good));
    EXPECT_EQ(parsed_status(good)->version, "3");
}

// How a status file was read, in a few words.
std::string described(const StatusRead& read) {
    // The alternatives are exclusive; a parsed read shows its version, or "-" when it has none,
    // and every other read falls through to "missing".
    if (const auto* unreadable = std::get_if<status_read::Unreadable>(&read)) {
        return "unreadable: " + unreadable->text;
    }
    if (const auto* unparsable = std::get_if<status_read::Unparsable>(&read)) {
        return "unparsable: " + unparsable->text;
    }
    if (const HelperStatus* parsed = parsed_status(read)) return "version " + parsed->version.value_or("-");
    return "missing";
}

// `json` followed by spaces up to `size` bytes.
std::string padded(std::string json, std::size_t size) {
    // Spaces are JSON whitespace, so padding changes the size without changing what parses.
    json.resize(size, ' ');
    return json;
}

// What a knock makes of each status file in a real helper folder: a named pipe
// is never waited on and a file larger than the limit is never read (and a
// regular file put in its place reads again), and a file nested too deeply is
// unparsable, with the reader's text.
TEST(StatusFile, APipeADeepOrAHugeFileInTheHelperFolderIsReportedAndTheKnockGoesOn) {
    TempDir dir;
    // The helper folder is the temporary folder, which holds no socket, so every knock ends in
    // NoSocket and only the status read differs between cases.
    ScopedEnv var_dir("ZEVRA_FOCUS_VAR_DIR", dir.path().native());
    ScopedEnv root("ZEVRA_FOCUS_ROOT", std::nullopt);
    const auto status_file = dir / "status.json";
    // Nesting deeper than 128 levels fails at column 129, whether or not the brackets are ever
    // closed.
    const std::string too_deep =
        "unparsable: syntax error at line 1, column 129: more than 128 levels of nested arrays "
        "and objects";
    const std::string too_large = "unreadable: larger than 1 MiB";
    struct Case {
        std::string what;
        std::optional<std::string> written;  // nothing: a named pipe without a writer
        std::string read;
        std::uintmax_t stretched_to = 0;  // then made this long without writing (sparse)
    };
    // A file of exactly status_file_limit bytes still parses, while one byte more is refused by
    // size. The sparse 5 GiB file is refused the same way, and the last case checks that a regular
    // file read after the pipe case reads normally.
    const Case cases[] = {
        {"a named pipe", std::nullopt, "unreadable: not a regular file"},
        {"400,000 levels", testing::nested_arrays(400'000), too_deep},
        {"400,000 levels, never closed", std::string(400'000, '['), too_deep},
        {"exactly the limit", padded(R"({"version":"3"})", status_file_limit), "version 3"},
        {"one byte over the limit", padded(R"({"version":"3"})", status_file_limit + 1), too_large},
        {"5 GiB, sparse", "", too_large, std::uintmax_t{5} << 30},
        {"a regular file again", R"({"version":"2"})", "version 2"},
    };
    for (const Case& c : cases) {
        // The previous case's file or pipe goes first; mkfifo fails on a path that already exists.
        std::filesystem::remove(status_file);
        if (c.written) {
            dir.write("status.json", *c.written);
            if (c.stretched_to != 0) std::filesystem::resize_file(status_file, c.stretched_to);
        } else {
            // Nobody opens this pipe for writing, so a reader that waited on it would hang the
            // test.
            ASSERT_EQ(::mkfifo(status_file.c_str(), 0600), 0);
        }
        // No last knock and no force, so a knock is wanted; the outcome check below shows the
        // faulty status did not stop it.
        const KnockReport report = knock_helper(std::nullopt, false);
        EXPECT_EQ(described(report.status), c.read) << c.what;
        EXPECT_TRUE(std::holds_alternative<knock_outcome::NoSocket>(report.outcome)) << c.what;
    }
}

}  // namespace
}  // namespace zevra
