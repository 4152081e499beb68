/*
 * Tests the thin wrappers over the notification centre: notify_pending turns the centre's JSON
 * answer into a set of ids, notify_cancel sends ids as one compact JSON array, and notify_add
 * strips NUL bytes and reports a refusal code. ledger_json, which writes the handled map
 * compactly, is checked here too. Each test drives a FakeNotifications and reads back what it
 * recorded.
 */
#include "reminders/notify_calls.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "reminders/ledger_save.h"

namespace zevra {
namespace {

class NullPending : public testing::FakeNotifications {
public:
    // A null answer from pending must read as no pending ids rather than be dereferenced.
    char* pending() override { return nullptr; }
};

TEST(NotifyPending, ReadsAJsonArrayOfStringsAsASet) {
    struct Case {
        const char* answer;
        std::set<std::string> ids;
    };
    // Anything other than a single array of strings, with only whitespace around it, yields the
    // empty set; repeated ids collapse into one.
    for (const Case& c : {Case{"[]", {}}, Case{" [ \"a\" ,\"b\",\"a\"] \n", {"a", "b"}},
                          Case{"{\"a\":1}", {}}, Case{"not json", {}}, Case{"[\"a\",1]", {}},
                          Case{"[\"a\"] x", {}},
                          // Invalid UTF-8: one U+FFFD for each maximal ill-formed part.
                          Case{"[\"a\xFF\", \"\xC3\xA7\"]", {"a\uFFFD", "\u00E7"}},
                          Case{"[\"\xE2\x82z\", \"\xF0\x9F\x98\"]", {"\uFFFDz", "\uFFFD"}},
                          Case{"[\"\xED\xA0\x80\", \"\xC0\xAF\"]",
                               {"\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD"}}}) {
        SCOPED_TRACE(c.answer);
        testing::FakeNotifications module;
        module.pending_json = c.answer;
        EXPECT_EQ(notify_pending(module), c.ids);
    }
    NullPending none;
    EXPECT_TRUE(notify_pending(none).empty());
}

TEST(NotifyCancel, SendsOneCompactArrayAndNothingForNone) {
    testing::FakeNotifications module;
    notify_cancel(module, {});
    EXPECT_TRUE(module.cancelled.empty());
    // Both ids go out in a single call, with the embedded quote escaped as JSON needs.
    notify_cancel(module, {"zevra.reminder:a:1", "q\"uote"});
    EXPECT_EQ(module.cancelled, std::vector<std::string>{R"(["zevra.reminder:a:1","q\"uote"])"});
}

TEST(NotifyAdd, DropsNulCharactersAndReportsTheCode) {
    testing::FakeNotifications module;
    using namespace std::string_literals;
    // NUL bytes are removed rather than ending the text, so "i\0d" becomes "id" and a title of two
    // NULs becomes empty; the time 12 arrives as 12.0.
    EXPECT_TRUE(notify_add(module, "i\0d"s, "\0\0"s, "body", "", 12).ok());
    ASSERT_EQ(module.added.size(), 1u);
    EXPECT_EQ(module.added[0].id, "id");
    EXPECT_EQ(module.added[0].title, "");
    EXPECT_EQ(module.added[0].when, 12.0);

    module.add_code = -2;
    EXPECT_EQ(notify_add(module, "id", "t", "", "", 0).refused_code, -2);
}

TEST(LedgerJson, IsCompact) {
    // An empty ledger still writes the handled key; keys are escaped and negative times kept as
    // they are.
    EXPECT_EQ(ledger_json({}), R"({"handled":{}})");
    EXPECT_EQ(ledger_json({{"a\"b", -5}, {"c", 1780315200}}),
              R"({"handled":{"a\"b":-5,"c":1780315200}})");
}

}  // namespace
}  // namespace zevra
