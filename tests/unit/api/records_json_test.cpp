/*
 * Checks read_record<Record>, which turns an already parsed JSON value into a record, or into
 * nothing when the value does not fit. The table tests list texts that must or must not fit each
 * record type, and the value tests check the fields they produce. Records are accepted as keyed
 * objects or as positional arrays. Unknown keys are ignored and missing fields take defaults, but
 * an explicit null or a wrong type in a field fails the whole record.
 */
#include "api/records_json.h"

#include <gtest/gtest.h>

namespace zevra {
namespace {

using nlohmann::json;

// json::parse throws on malformed text, so every text here must be valid JSON; only the record
// reading is under test.
template <class Record>
std::optional<Record> read(const char* text) {
    return read_record<Record>(json::parse(text));
}

struct Case {
    const char* text;
    bool fits;
};

template <class Record>
void expect_fits(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // Prints the text on a mismatch, so the failing row can be identified.
        EXPECT_EQ(read<Record>(c.text).has_value(), c.fits) << c.text;
    }
}

TEST(RecordsJson, CredentialFormsAndRequiredFields) {
    // Token and user are both required, and an empty token still fits. The array form must have
    // exactly two elements, and a user array with three elements is rejected.
    expect_fits<Credential>({
        {R"({"token":"t","user":{}})", true},
        {R"({"token":"","user":{"email":"a@b.c"}})", true},
        {R"(["t",{"email":"a@b.c","name":"A"}])", true},
        {R"(["t",["a@b.c","A"]])", true},
        {R"(["t"])", false},
        {R"(["t",{},1])", false},
        {R"({"user":{}})", false},
        {R"({"token":"t"})", false},
        {R"({"token":"t","user":null})", false},
        {R"({"token":null,"user":{}})", false},
        {R"({"token":5,"user":{}})", false},
        {R"({"token":"t","user":{"email":null}})", false},
        {R"({"token":"t","user":["a","b","c"]})", false},
        {R"("t")", false},
        {"null", false},
        {"[]", false},
    });
}

TEST(RecordsJson, CredentialArrayFormReadsLikeObjectForm) {
    // Key order and extra keys such as "extra" do not change the result, so both forms must
    // compare equal.
    const auto from_array = read<Credential>(R"(["tok",{"email":"a@b.c","name":"Ann"}])");
    const auto from_object =
        read<Credential>(R"({"user":{"name":"Ann","email":"a@b.c","extra":[1]},"token":"tok"})");
    ASSERT_TRUE(from_array && from_object);
    EXPECT_EQ(*from_array, *from_object);
    EXPECT_EQ(from_array->token, "tok");
    EXPECT_EQ(from_array->user, (User{"a@b.c", "Ann"}));
}

TEST(RecordsJson, LastDuplicateKeyWins) {
    // The parser keeps the last of repeated keys; the reader sees only that one.
    const auto credential = read<Credential>(R"({"token":1,"token":"second","user":{}})");
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->token, "second");
}

TEST(RecordsJson, FocusStateTypes) {
    // Every field may be absent and session may be null. A present session needs a string
    // startedAt and a numeric planned, and 1e1 counts as a number. Null guards or held are
    // rejected.
    expect_fits<FocusState>({
        {"{}", true},
        {R"({"session":null})", true},
        {R"({"now":null,"guards":[],"held":{}})", true},
        {R"({"session":{"startedAt":"2026-01-01T00:00:00Z","planned":25,"pausedMs":1500.5}})",
         true},
        {R"({"session":{"startedAt":"x","planned":1e1}})", true},
        {R"({"session":{}})", false},
        {R"({"session":{"startedAt":null}})", false},
        {R"({"session":{"startedAt":"x","planned":null}})", false},
        {R"({"session":{"startedAt":"x","planned":"25"}})", false},
        {R"({"session":{"startedAt":"x","itemTitle":7}})", false},
        {R"({"guards":null})", false},
        {R"({"held":null})", false},
        {R"({"guards":[{"id":"a"},{"id":2}]})", false},
        {R"({"held":{"a":{"locked":1}}})", false},
        {R"({"held":{"a":{"onDuty":null}}})", false},
        {R"({"held":{"a":[true,false,true]}})", false},
        {R"({"now":3})", false},
        {R"([null,null,[],{},"extra"])", false},
    });
}

TEST(RecordsJson, FocusStateValues) {
    // Session is given positionally: "s1" becomes id, null becomes itemId, "Essay" becomes
    // itemTitle, 25 becomes planned and 1500.5 becomes pausedMs. The unknown "colour" key is
    // ignored.
    const auto state = read<FocusState>(R"({
        "now": "2026-03-01T10:00:00Z",
        "session": ["s1", null, "Essay", "2026-03-01T09:00:00Z", 25, 1500.5],
        "guards": [{"id": "g1", "name": "Social"}, ["g2"]],
        "held": {"g1": {"locked": true, "onDuty": true}, "g2": [false]},
        "colour": "red"
    })");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->now, "2026-03-01T10:00:00Z");
    ASSERT_TRUE(state->session);
    EXPECT_EQ(state->session->id, "s1");
    EXPECT_EQ(state->session->itemId, std::nullopt);
    EXPECT_EQ(state->session->itemTitle, "Essay");
    EXPECT_DOUBLE_EQ(state->session->planned, 25.0);
    EXPECT_DOUBLE_EQ(state->session->pausedMs, 1500.5);
    // The array guard ["g2"] has no name and reads as an empty string.
    EXPECT_EQ(state->guards, (std::vector<Guard>{{"g1", "Social"}, {"g2", ""}}));
    EXPECT_EQ(state->held.at("g1"), (Held{true, true}));
    // [false] sets the first flag, and the missing second flag defaults to false.
    EXPECT_EQ(state->held.at("g2"), (Held{false, false}));
}

TEST(RecordsJson, MeIntegerRevisionAndAnyPreferences) {
    // rev must be an integer within the signed 64-bit range, so 9223372036854775808 overflows. 5.0
    // and 1e3 fail although their values are whole, presumably because the parser stores them as
    // floating point. preferences may hold any JSON value.
    expect_fits<Me>({
        {"{}", true},
        {R"({"rev":5})", true},
        {R"({"rev":-5})", true},
        {R"({"rev":9223372036854775807})", true},
        {R"({"rev":-9223372036854775808})", true},
        {R"({"rev":9223372036854775808})", false},
        {R"({"rev":5.0})", false},
        {R"({"rev":3.5})", false},
        {R"({"rev":1e3})", false},
        {R"({"rev":null})", false},
        {R"({"rev":"5"})", false},
        {R"({"preferences":"text"})", true},
        {R"({"preferences":[1,2]})", true},
        {R"({"email":null})", false},
    });
    const auto me =
        read<Me>(R"({"email":"a@b.c","rev":9223372036854775807,"preferences":{"hour12":true}})");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->rev, 9223372036854775807LL);
    EXPECT_EQ(me->preferences, json({{"hour12", true}}));
    // A missing preferences key leaves a null JSON value rather than failing.
    EXPECT_TRUE(read<Me>("{}")->preferences.is_null());
}

TEST(RecordsJson, SnapshotFailsOnAnyBadItem) {
    // items must be an object, and one bad item fails the whole snapshot. start, date and
    // cancelled may be null, but reminders and done may not, and start must be a number.
    expect_fits<Snapshot>({
        {"{}", true},
        {R"({"rev":2,"items":{}})", true},
        {R"({"items":{"a":{"title":"x","colour":"red","tags":[1]}}})", true},
        {R"({"items":{"a":{"start":null,"cancelled":null,"date":null}}})", true},
        {R"({"items":null})", false},
        {R"({"items":[]})", false},
        {R"({"items":{"a":{},"b":{"reminders":null}}})", false},
        {R"({"items":{"a":{},"b":{"done":null}}})", false},
        {R"({"items":{"a":{},"b":{"start":"540"}}})", false},
        {R"({"items":{"a":{"reminders":["x",1]}}})", false},
        {R"({"rev":1.5})", false},
    });
}

TEST(RecordsJson, SnapshotItemValues) {
    // Items arrive as an object keyed by k1 and k2 but come back as a vector, so the order is not
    // relied on.
    const auto snapshot = read<Snapshot>(R"({"rev":4,"items":{
        "k1":{"id":"i1","title":"Plan","date":"2026-03-01","start":540,
              "reminders":["2026-03-01T08:50:00Z"],"done":true,"cancelled":"yes"},
        "k2":{"id":"i2","start":null}}})");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->rev, 4);
    ASSERT_EQ(snapshot->items.size(), 2u);
    // Picks the two items by id because their order in the vector is not fixed.
    const Item& first = snapshot->items[0].id == "i1" ? snapshot->items[0] : snapshot->items[1];
    const Item& second = snapshot->items[0].id == "i1" ? snapshot->items[1] : snapshot->items[0];
    EXPECT_EQ(first,
              (Item{"i1", "Plan", "2026-03-01", 540.0, {"2026-03-01T08:50:00Z"}, true, "yes"}));
    // A missing title reads as an empty string, missing reminders as an empty list and missing
    // done as false, while a null start stays empty.
    EXPECT_EQ(second, (Item{"i2", "", std::nullopt, std::nullopt, {}, false, std::nullopt}));
}

}  // namespace
}  // namespace zevra
