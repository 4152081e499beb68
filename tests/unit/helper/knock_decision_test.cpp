/*
 * Tests the rule that decides whether to knock on the helper's socket, then the knock_helper entry
 * point over a temporary helper folder. A table feeds knock_wanted a status of a chosen age, the
 * time of the last knock and the force flag, all measured from one fixed instant, so the 90 s and
 * 300 s edges can be hit exactly. The second test points the helper folder at an empty temporary
 * folder and later writes a fresh status there, so the report moves from a missing socket to a
 * spared one.
 */
#include <gtest/gtest.h>

#include "helper/knock/knock.h"
#include "scoped_env.h"
#include "time_texts.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using testing::time_text_before;

// A fixed instant with half a second of nanos, so offsets such as 299.9 s stay inside one second
// and never depend on the clock.
constexpr Instant now{1'800'000'000, 500'000'000};

// Shifts whole seconds and keeps the nanos; a negative count gives a time after `when`, which the
// "clock went back" case relies on.
Instant seconds_before(Instant when, std::int64_t seconds) {
    return Instant{when.seconds - seconds, when.nanos};
}

// Only `at` is set, so each case varies just the timestamp text of an otherwise empty,
// successfully parsed status.
StatusRead status_with_at(std::string at) {
    HelperStatus status;
    status.at = std::move(at);
    return status_read::Parsed{status};
}

StatusRead status_aged(double seconds) { return status_with_at(time_text_before(now, seconds)); }

TEST(KnockDecision, TheSocketIsSparedOnlyWhileEverythingIsRecentAndNobodyAsks) {
    struct Case {
        const char* name;
        StatusRead status;
        std::optional<Instant> last;
        bool force;
        bool knock;
    };
    // The edges: a status 90 s old is spared and one 91 s old knocks; a knock 299.9 s ago
    // (now.seconds - 300 with nanos 600'000'000) is spared, while 300 s ago knocks. Force, no last
    // knock, a last knock in the future, or any missing or unreadable status or `at` also knocks.
    const Case cases[] = {
        {"fresh status, knocked 200 s ago", status_aged(30), seconds_before(now, 200), false, false},
        {"status exactly 90 s old", status_aged(90), seconds_before(now, 200), false, false},
        {"knocked 299.9 s ago", status_aged(30), Instant{now.seconds - 300, now.nanos + 100'000'000}, false, false},
        {"knocked 300 s ago", status_aged(30), seconds_before(now, 300), false, true},
        {"forced", status_aged(30), seconds_before(now, 200), true, true},
        {"status 91 s old", status_aged(91), seconds_before(now, 200), false, true},
        {"clock went back", status_aged(30), seconds_before(now, -5), false, true},
        {"first knock", status_aged(30), std::nullopt, false, true},
        {"no status file", status_read::Missing{}, seconds_before(now, 10), false, true},
        {"status unparsable", status_read::Unparsable{"x"}, seconds_before(now, 10), false, true},
        {"no at", status_read::Parsed{}, seconds_before(now, 10), false, true},
        {"unreadable at", status_with_at("soon"), seconds_before(now, 10), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(knock_wanted(c.status, now, c.last, c.force), c.knock) << c.name;
    }
}

TEST(KnockHelper, NoHelperAtAllIsReportedAsKnocked) {
    testing::TempDir dir;
    // With the root variable unset and the folder empty, there is neither a status file nor a
    // socket to find.
    testing::ScopedEnv var_dir("ZEVRA_FOCUS_VAR_DIR", dir.path().native());
    testing::ScopedEnv root("ZEVRA_FOCUS_ROOT", std::nullopt);
    const KnockReport report = knock_helper(std::nullopt, false);
    EXPECT_TRUE(std::holds_alternative<status_read::Missing>(report.status));
    EXPECT_TRUE(std::holds_alternative<knock_outcome::NoSocket>(report.outcome));
    // The report counts as knocked even though the outcome is NoSocket.
    EXPECT_TRUE(report.knocked);

    // A fresh status and a recent knock: the socket is left alone.
    dir.write("status.json", R"({"at":")" + time_text_before(instant_now(), 0) + R"("})");
    // Both times come from instant_now rather than the fixed instant, so the status and the 10 s
    // old knock are recent against the real clock.
    const KnockReport spared = knock_helper(seconds_before(instant_now(), 10), false);
    EXPECT_TRUE(std::holds_alternative<knock_outcome::NotKnocked>(spared.outcome));
    EXPECT_FALSE(spared.knocked);
}

}  // namespace
}  // namespace zevra
