/*
 * Tests plan_reminders, which sorts each item's reminder times into due, upcoming, to-add and
 * to-cancel lists against a clock, a ledger of handled reminders and the centre's pending ids. The
 * helpers for ordering, body text, start time and task links are tested here too. item_with writes
 * each time as UTC text for the planner to parse back, and reminder_id rebuilds the
 * "zevra.reminder:<item>:<seconds>" id the plan is expected to use. Body tests pin the local zone
 * with LocalZone so their results do not depend on the machine's zone.
 */
#include "reminders/reminder_plan.h"

#include <cmath>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "local_zone.h"
#include "reminders/reminder_body.h"

namespace zevra {
namespace {

using testing::eastern_zone;
using testing::LocalZone;

// 2026-06-01T12:00:00Z
constexpr std::int64_t now = 1780315200;

// gmtime_r ignores the local zone, so this text is the same under any LocalZone; 32 bytes hold the
// 20-character result with room to spare.
std::string utc_text(std::int64_t seconds) {
    const std::time_t time = seconds;
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

Item item_with(std::string id, std::vector<std::int64_t> times, std::string title = "Write") {
    Item item;
    item.id = std::move(id);
    item.title = std::move(title);
    for (const auto t : times) item.reminders.push_back(utc_text(t));
    return item;
}

std::string reminder_id(const std::string& item_id, std::int64_t at) {
    return "zevra.reminder:" + item_id + ":" + std::to_string(at);
}

std::vector<std::string> ids_of(const std::vector<PlannedReminder>& reminders) {
    std::vector<std::string> ids;
    for (const auto& r : reminders) ids.push_back(r.id);
    return ids;
}

TEST(ReminderPlan, PlacesEachReminderByItsTime) {
    struct Case {
        std::int64_t offset;
        const char* where;  // "due", "upcoming" or "dropped"
    };
    // Due reaches from now back to 300 seconds before; a reminder 301 seconds late is dropped from
    // every list, and one a second ahead is upcoming and, with nothing pending, also to add.
    for (const Case c : {Case{0, "due"}, Case{-300, "due"}, Case{-301, "dropped"},
                         Case{1, "upcoming"}}) {
        SCOPED_TRACE(c.offset);
        const auto plan = plan_reminders({item_with("a", {now + c.offset})}, now, {}, {}, false);
        const std::vector<std::string> one{reminder_id("a", now + c.offset)};
        const std::vector<std::string> none;
        EXPECT_EQ(ids_of(plan.due), std::string(c.where) == "due" ? one : none);
        EXPECT_EQ(ids_of(plan.upcoming), std::string(c.where) == "upcoming" ? one : none);
        EXPECT_EQ(ids_of(plan.to_add), std::string(c.where) == "upcoming" ? one : none);
    }
}

TEST(ReminderPlan, HandledDropsOnlyDueReminders) {
    // Both reminders are in the ledger, yet only the past one is removed: an upcoming reminder
    // stays planned even when handled.
    const Ledger handled{{reminder_id("a", now - 10), now - 10},
                         {reminder_id("a", now + 10), now + 10}};
    const auto plan =
        plan_reminders({item_with("a", {now - 10, now + 10})}, now, handled, {}, false);
    EXPECT_TRUE(plan.due.empty());
    EXPECT_EQ(ids_of(plan.upcoming), std::vector{reminder_id("a", now + 10)});
}

TEST(ReminderPlan, SkipsItemsThatTakeNoReminders) {
    Item done = item_with("d", {now + 60});
    done.done = true;
    Item cancelled = item_with("c", {now + 60});
    cancelled.cancelled = "2026-05-01T00:00:00Z";
    Item unparsable = item_with("u", {});
    unparsable.reminders = {"tomorrow"};
    // An empty id, a done item, a cancelled item and an unparsable time each contribute nothing,
    // so the whole plan equals an empty one.
    const auto plan = plan_reminders({item_with("", {now + 60}), done, cancelled, unparsable},
                                     now, {}, {}, false);
    EXPECT_EQ(plan, ReminderPlan{});
}

TEST(ReminderPlan, OneReminderPerItemAndSecond) {
    Item twice = item_with("b", {now + 60});
    // substr(0, 19) drops the Z; relabelling UTC now+60+7200 as +02:00 names the same instant as
    // now+60, so item b must yield one reminder, not two.
    twice.reminders.push_back(utc_text(now + 60 + 7200).substr(0, 19) + "+02:00");  // same second
    const auto plan =
        plan_reminders({twice, item_with("a", {now + 60}), item_with("ab", {now + 60})}, now, {},
                       {}, false);
    // Reminders at the same second are ordered by item id, a before ab before b.
    EXPECT_EQ(ids_of(plan.upcoming), (std::vector{reminder_id("a", now + 60),
                                                 reminder_id("ab", now + 60),
                                                 reminder_id("b", now + 60)}));
}

// Trimming removes Unicode spaces such as no-break and ideographic space as well as newlines; a
// title left empty becomes "Reminder".
TEST(ReminderPlan, TitleIsTrimmedOrReminder) {
    const auto plan = plan_reminders(
        {item_with("a", {now + 1}, " \u00a0 "), item_with("b", {now + 2}, "\u3000 Call mum \n")},
        now, {}, {}, false);
    ASSERT_EQ(plan.upcoming.size(), 2u);
    EXPECT_EQ(plan.upcoming[0].title, "Reminder");
    EXPECT_EQ(plan.upcoming[1].title, "Call mum");
}

TEST(ReminderPlan, SchedulesOnlyTheSixtyEarliest) {
    std::vector<std::int64_t> times;
    for (int i = 1; i <= 61; ++i) times.push_back(now + i * 60);
    const std::string first = reminder_id("a", now + 60);
    const std::string sixty_first = reminder_id("a", now + 61 * 60);
    // The pending set mixes a wanted reminder, one beyond the limit, a test notification, a
    // reminder no item has and an id outside the reminder form.
    const std::set<std::string> pending{first, sixty_first, "zevra.test:1780315200000",
                                        "zevra.reminder:gone:1", "other"};

    const auto plan = plan_reminders({item_with("a", times)}, now, {}, pending, false);

    EXPECT_EQ(plan.upcoming.size(), 61u);
    // All 61 are upcoming but only the 60 earliest are scheduled; the first is pending already, so
    // 59 are added, from now+120 up to now+3600.
    ASSERT_EQ(plan.to_add.size(), 59u);  // the first is pending already
    EXPECT_EQ(plan.to_add.front().id, reminder_id("a", now + 120));
    EXPECT_EQ(plan.to_add.back().id, reminder_id("a", now + 60 * 60));
    // The 61st, though upcoming, is withdrawn with the unknown reminder, while the test id and
    // "other" are left alone.
    EXPECT_EQ(plan.cancel, (std::vector<std::string>{sixty_first, "zevra.reminder:gone:1"}));
}

TEST(ReminderPlan, WithoutUpcomingRemindersEveryPendingReminderIsWithdrawn) {
    // Only ids with the full "zevra.reminder:" prefix are withdrawn; "zevra.reminder" without the
    // colon and test ids stay pending.
    const std::set<std::string> pending{"zevra.reminder:x:5", "zevra.test:9", "zevra.reminder"};
    EXPECT_EQ(plan_reminders({}, now, {}, pending, false).cancel,
              std::vector<std::string>{"zevra.reminder:x:5"});
    EXPECT_TRUE(plan_reminders({item_with("a", {now + 5})}, now, {}, {}, false).cancel.empty());
}

TEST(ReminderPlan, APendingReminderWhoseTimeHasComeIsBeingHandedOver) {
    // The centre still holds a request after its second while it retries a
    // post that found no server: it is neither withdrawn nor delivered again.
    struct Case {
        const char* name;
        std::int64_t at;
        bool in_ledger;
        bool pending;
        std::vector<std::string> due, cancel;
    };
    const std::string past = reminder_id("a", now - 30);
    const std::string long_past = reminder_id("a", now - 3600);
    const std::vector<std::string> none;
    // A pending reminder whose second has passed is neither due nor cancelled, whether or not the
    // ledger has it or it lies past the 300-second window; only one that is neither pending nor
    // handled comes due.
    const Case cases[] = {
        {"pending and in the ledger", now - 30, true, true, none, none},
        {"pending, the ledger lost it", now - 30, false, true, none, none},
        {"pending, past the due window", now - 3600, true, true, none, none},
        {"at exactly now and pending", now, true, true, none, none},
        {"not pending and not in the ledger", now - 30, false, false, {past}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = reminder_id("a", c.at);
        const Ledger handled = c.in_ledger ? Ledger{{id, c.at}} : Ledger{};
        const std::set<std::string> pending =
            c.pending ? std::set<std::string>{id} : std::set<std::string>{};
        const auto plan = plan_reminders({item_with("a", {c.at})}, now, handled, pending, false);
        EXPECT_EQ(ids_of(plan.due), c.due);
        EXPECT_EQ(plan.cancel, c.cancel);
        // No case has a time after now, so nothing is ever added.
        EXPECT_TRUE(plan.to_add.empty());
    }
    // A request whose item no longer takes reminders is withdrawn all the same.
    Item done = item_with("a", {now - 30});
    done.done = true;
    // Both requests are withdrawn even though their item is done, the earlier time first.
    EXPECT_EQ(plan_reminders({done}, now, {}, {past, long_past}, false).cancel,
              (std::vector<std::string>{long_past, past}));
}

TEST(ReminderPlan, OrderPutsAPrefixFirstAndKeepsTies) {
    // Sorts by time, then by id with a prefix before its extensions; the two entries with id b and
    // equal time keep their input order, as the item_id checks show.
    std::vector<PlannedReminder> list{{"b", "1", "", "", 5}, {"ab", "", "", "", 5},
                                      {"a", "", "", "", 5},  {"z", "", "", "", 4},
                                      {"b", "2", "", "", 5}};
    order_reminders(list);
    EXPECT_EQ(ids_of(list), (std::vector<std::string>{"z", "a", "ab", "b", "b"}));
    EXPECT_EQ(list[3].item_id, "1");
    EXPECT_EQ(list[4].item_id, "2");
}

// 2026-06-01 14:05 in New York (daylight time, UTC-4) is 18:05Z.
constexpr std::int64_t start_1405 = 1780337100;

// start counts minutes after local midnight, as the 14 * 60 + 5 case printing 14:05 shows.
Item started(std::optional<std::string> date, std::optional<double> start) {
    Item item = item_with("a", {});
    item.date = std::move(date);
    item.start = start;
    return item;
}

TEST(ReminderBody, ComparesTheStartWithTheReminder) {
    LocalZone zone(eastern_zone);
    const Item item = started("2026-06-01", 14 * 60 + 5.9);  // the fraction is dropped
    struct Case {
        std::int64_t at;
        bool hour12;
        const char* body;
    };
    // Within 30 seconds either side of the start the body reads "Starting now"; 31 seconds or more
    // before, it names the start time in 12- or 24-hour form; 31 seconds after, it is "Reminder".
    for (const Case c : {Case{start_1405 - 31, true, "Starts at 2:05 PM"},
                         Case{start_1405 - 3600, false, "Starts at 14:05"},
                         Case{start_1405 - 30, true, "Starting now"},
                         Case{start_1405 + 30, false, "Starting now"},
                         Case{start_1405 + 31, true, "Reminder"}}) {
        SCOPED_TRACE(c.at - start_1405);
        EXPECT_EQ(reminder_body(item, c.at, c.hour12), c.body);
    }
    const Item morning = started("2026-06-01", 9 * 60 + 5);
    EXPECT_EQ(reminder_body(morning, start_1405 - 86400, true), "Starts at 9:05 AM");
    EXPECT_EQ(reminder_body(morning, start_1405 - 86400, false), "Starts at 09:05");
    const Item midnight = started("2026-06-01", 0);
    // Midnight in 12-hour form is 12:00 AM, not 0:00.
    EXPECT_EQ(reminder_body(midnight, start_1405 - 86400, true), "Starts at 12:00 AM");
}

TEST(ReminderBody, WithoutAStartItIsReminder) {
    LocalZone zone(eastern_zone);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Starts outside 0 to 1439 minutes, NaN, a missing date or start, a date not in YYYY-MM-DD
    // form or not on the calendar, and a local time skipped by the clock change all yield no
    // start.
    for (const Item& item :
         {started("2026-06-01", 1440), started("2026-06-01", -1), started("2026-06-01", nan),
          started(std::nullopt, 600), started("2026-06-01", std::nullopt),
          started("2026-06-01T10:00", 600), started("01.06.2026", 600),
          started("2026-02-30", 600),
          // 2:30 does not exist in New York on 2026-03-08.
          started("2026-03-08", 2 * 60 + 30)}) {
        SCOPED_TRACE(item.date.value_or("-"));
        EXPECT_FALSE(item_start(item));
        EXPECT_EQ(reminder_body(item, 0, false), "Reminder");
    }
}

TEST(ReminderBody, ARepeatedLocalTimeTakesTheEarlierInstant) {
    LocalZone zone(eastern_zone);
    // 1:30 on 2026-11-01 happens at 05:30Z (daylight time) and again at 06:30Z.
    EXPECT_EQ(item_start(started("2026-11-01", 90)), 1793511000);
}

TEST(ReminderBody, AZoneWithoutDaylightTimeHasEveryLocalTime) {
    LocalZone zone("UTC0");
    // Under UTC0 the skipped New York time exists, and 14:05 on 2026-06-01 is 14:05Z, 14400
    // seconds before start_1405.
    EXPECT_EQ(item_start(started("2026-03-08", 2 * 60 + 30)), 1772937000);
    EXPECT_EQ(item_start(started("2026-06-01", 14 * 60 + 5)), 1780322700);
}

TEST(TaskLink, EscapesEveryByteButTheUnreservedOnes) {
    EXPECT_EQ(task_link("https://z.example", "Az09-._~"),
              "https://z.example/app?open=task:Az09-._~");
    // Space, slash and each UTF-8 byte of ç are percent-encoded one byte at a time in uppercase
    // hex.
    EXPECT_EQ(task_link("https://z.example", "a b/\u00e7"),
              "https://z.example/app?open=task:a%20b%2F%C3%A7");
}

}  // namespace
}  // namespace zevra
