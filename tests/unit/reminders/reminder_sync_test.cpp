/*
 * Tests reminder_sync_task, which reads the permission, asks the centre for pending ids, plans,
 * withdraws stale requests, records reminders in the ledger file and adds them, all under an
 * account hold that must still own a lock before it changes anything. ReminderSyncTest gives each
 * test its own temporary directory for reminders.json, a RecordingNotifications centre and a hold
 * that locks a local mutex; job builds a job for item t1 from given UTC times. The tests check the
 * order of file writes against adds, pruning of old ledger entries, and that a lost hold, missing
 * permission or disabled job leaves the centre and the file untouched.
 */
#include "reminders/reminder_sync.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_platform.h"
#include "state/time_text.h"

namespace zevra {
namespace {

namespace fs = std::filesystem;

// A fake centre that counts pending questions, refuses chosen ids and lets a
// test look at the ledger file at the moment of each add.
class RecordingNotifications : public testing::FakeNotifications {
public:
    // Counts calls so tests can see whether, and when, the task asked for pending ids.
    char* pending() override {
        ++pending_calls;
        return FakeNotifications::pending();
    }
    std::int32_t add(const char* id, const char* title, const char* body, const char* url,
                     double when) override {
        FakeNotifications::add(id, title, body, url, when);
        // on_add runs after the fake has recorded the add, so a test can read the ledger file at
        // that moment.
        if (on_add) on_add(id);
        // Ids in refused_ids get 7, a non-zero code, and all others get 0.
        return refused_ids.contains(id) ? 7 : 0;
    }
    std::atomic<int> pending_calls = 0;
    std::set<std::string> refused_ids;
    std::function<void(const std::string&)> on_add;
};

class ReminderSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name joins the process id and test name, so parallel runs and separate tests never
        // share a ledger file; remove_all first clears any leftover.
        dir = fs::temp_directory_path() /
              ("zevra-sync-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::optional<Ledger> ledger_file() const {
        std::ifstream in(dir / "reminders.json");
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        // nullopt when the file is absent, letting tests tell a ledger that was never written from
        // an empty one.
        return nlohmann::json::parse(text.str()).at("handled").get<Ledger>();
    }

    ReminderSyncJob job(std::vector<std::int64_t> times, Ledger handled = {}) const {
        Item item;
        item.id = "t1";
        item.title = "Write";
        for (const auto t : times) {
            const std::time_t time = t;
            std::tm fields{};
            gmtime_r(&time, &fields);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
            item.reminders.push_back(text);
        }
        return {{item}, dir, "https://z.example", std::move(handled), true, false};
    }

    static std::string id_at(std::int64_t at) { return "zevra.reminder:t1:" + std::to_string(at); }

    fs::path dir;
    RecordingNotifications module;
    // Real time read once per fixture, so times built from it lie ahead of or behind the task's
    // own clock by the chosen margins.
    const std::int64_t now = instant_now().seconds;
    // The job's account is still the signed-in one.
    FairMutex account;
    // Each call locks account and hands back the lock; tests that return an empty lock instead
    // stand for an account that has gone.
    const AccountHold hold = [this] { return std::unique_lock(account); };
};

TEST_F(ReminderSyncTest, MarksBeforeSendingAndForgetsARefusedReminder) {
    const std::int64_t ahead = now + 3600, later = now + 7200, due = now - 60;
    module.refused_ids = {id_at(later)};
    std::vector<std::optional<Ledger>> file_at_add;
    module.on_add = [&](const std::string&) { file_at_add.push_back(ledger_file()); };

    // ahead and later are upcoming and due is 60 seconds past; the centre refuses later.
    const auto result = reminder_sync_task(module, job({ahead, later, due}), hold);

    // Every add saw all three already recorded: the first write came before.
    ASSERT_EQ(file_at_add.size(), 3u);
    for (const auto& file : file_at_add) {
        EXPECT_EQ(file, (Ledger{{id_at(ahead), ahead}, {id_at(later), later}, {id_at(due), due}}));
    }
    const Ledger expected{{id_at(ahead), ahead}, {id_at(due), due}};
    EXPECT_EQ(result.handled, expected);
    EXPECT_EQ(ledger_file(), expected);  // written a second time, without the refused one
    EXPECT_EQ(result.permission, NotificationPermission::allowed);

    ASSERT_EQ(module.added.size(), 3u);
    EXPECT_EQ(module.added[0].id, id_at(ahead));
    EXPECT_EQ(module.added[0].when, static_cast<double>(ahead));
    EXPECT_EQ(module.added[0].url, "https://z.example/app?open=task:t1");
    EXPECT_EQ(module.added[0].body, "Reminder");
    EXPECT_EQ(module.added[2].id, id_at(due));
    EXPECT_EQ(module.added[2].when, 0.0);  // delivered at once
}

TEST_F(ReminderSyncTest, WithdrawsStaleRemindersAndPrunesOldEntries) {
    // Pending holds the wanted reminder, a stale one at second 5 and a test id; only the stale
    // reminder may be withdrawn.
    module.pending_json =
        R"([")" + id_at(now + 60) + R"(", "zevra.reminder:t1:5", "zevra.test:1"])";
    // Entries older than ledger_keep_seconds before now are pruned; sitting 100 seconds either
    // side of the limit pins the cut.
    const Ledger handled{{"old", now - ledger_keep_seconds - 100},
                         {"recent", now - ledger_keep_seconds + 100},
                         {id_at(now + 60), now + 60}};

    const auto result = reminder_sync_task(module, job({now + 60}, handled), hold);

    EXPECT_TRUE(module.added.empty());  // the one wanted is pending already
    EXPECT_EQ(module.cancelled, std::vector<std::string>{R"(["zevra.reminder:t1:5"])"});
    const Ledger expected{{"recent", now - ledger_keep_seconds + 100},
                          {id_at(now + 60), now + 60}};
    EXPECT_EQ(result.handled, expected);
    EXPECT_EQ(ledger_file(), expected);  // saved even though nothing was sent
}

TEST_F(ReminderSyncTest, NotEnabledOnlyReadsThePermission) {
    module.status_code = 1;
    auto disabled = job({now + 60, now - 10}, {{"old", 1}});
    disabled.enabled = false;

    // Disabled, the task only reads the status: 1 maps to denied, no plan is made, pending is
    // never asked and the ledger comes back unchanged.
    const auto result = reminder_sync_task(module, disabled, hold);

    EXPECT_FALSE(result.plan);
    EXPECT_EQ(result.permission, NotificationPermission::denied);
    EXPECT_EQ(result.handled, (Ledger{{"old", 1}}));
    EXPECT_EQ(module.pending_calls, 0);
    EXPECT_TRUE(module.added.empty());
    EXPECT_TRUE(module.cancelled.empty());
    EXPECT_FALSE(fs::exists(dir / "reminders.json"));
}

TEST_F(ReminderSyncTest, WithoutPermissionItOnlyPlans) {
    module.status_code = 1;  // denied
    module.pending_json = R"([")" + id_at(now + 60) + R"("])";
    const Ledger handled{{"old", 1}};

    // With status 1 the task still plans, but against an empty pending set and without asking the
    // centre or writing the file.
    const auto result = reminder_sync_task(module, job({now + 60, now - 10}, handled), hold);

    ASSERT_TRUE(result.plan);
    EXPECT_EQ(result.permission, NotificationPermission::denied);
    // Planned against an empty pending set: the upcoming one is still to add.
    ASSERT_EQ(result.plan->to_add.size(), 1u);
    EXPECT_EQ(result.plan->upcoming.size(), 1u);
    EXPECT_EQ(result.plan->due.size(), 1u);
    EXPECT_EQ(result.handled, handled);
    EXPECT_EQ(module.pending_calls, 0);
    EXPECT_TRUE(module.added.empty());
    EXPECT_TRUE(module.cancelled.empty());
    EXPECT_FALSE(fs::exists(dir / "reminders.json"));
}

TEST_F(ReminderSyncTest, AnAccountGoneByTheTimeOfChangingChangesNothing) {
    module.pending_json = R"(["zevra.reminder:t1:5"])";
    const Ledger handled{{"old", 1}};
    bool asked = false;
    const AccountHold gone = [&] {
        // Only once the centre has been asked all it is asked before changing.
        EXPECT_EQ(module.pending_calls, 1);
        asked = true;
        // A default unique_lock owns no mutex, which the task takes as the account having gone.
        return std::unique_lock<FairMutex>();
    };

    const auto result = reminder_sync_task(module, job({now + 60, now - 10}, handled), gone);

    EXPECT_TRUE(asked);
    ASSERT_TRUE(result.plan);
    EXPECT_EQ(result.plan->to_add.size(), 1u);
    // The plan still lists the upcoming reminder to add, but nothing is sent, cancelled or
    // written.
    EXPECT_EQ(result.handled, handled);
    EXPECT_TRUE(module.added.empty());
    EXPECT_TRUE(module.cancelled.empty());
    EXPECT_FALSE(fs::exists(dir / "reminders.json"));
}

TEST_F(ReminderSyncTest, AnAccountGoneDuringTheHandOverStopsItAndForgetsTheRest) {
    const std::int64_t first = now + 60, second = now + 120, due = now - 10;
    // Held for the withdrawal and the first add, gone from the second add on.
    int holds = 0;
    const AccountHold gone_after_first_add = [&] {
        // The third and every later call get an empty lock.
        return ++holds <= 2 ? std::unique_lock(account) : std::unique_lock<FairMutex>();
    };

    const auto result =
        reminder_sync_task(module, job({first, second, due}), gone_after_first_add);

    // Only the first reminder went out; the second and the due one are dropped from the ledger,
    // which ends up holding the first alone.
    ASSERT_EQ(module.added.size(), 1u);
    EXPECT_EQ(module.added[0].id, id_at(first));
    const Ledger expected{{id_at(first), first}};
    EXPECT_EQ(result.handled, expected);
    EXPECT_EQ(ledger_file(), expected);  // written a second time, without the two left
}

}  // namespace
}  // namespace zevra
