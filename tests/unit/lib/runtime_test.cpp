// The task runtime over real threads: what a task's thread leaves behind when
// it ends (as the TLS library's per-thread state does) is gone once the
// runtime has waited for it; a task whose thread the system refuses leaves
// nothing to wait for.

#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

#include "threads_cannot_start.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

// Per-thread state cleaned up only when its thread ends.
std::atomic<int> threads_cleaned_up{0};
struct PerThreadState {
    ~PerThreadState() { threads_cleaned_up.fetch_add(1); }
};
thread_local std::optional<PerThreadState> per_thread_state;

void use_per_thread_state() { per_thread_state.emplace(); }

TEST(TaskRuntime, GoingAwayWaitsForEveryTasksThreadToEnd) {
    threads_cleaned_up = 0;
    constexpr int tasks = 16;
    {
        TaskRuntime runtime;
        for (int i = 0; i < tasks; ++i) EXPECT_TRUE(runtime.spawn(use_per_thread_state));
    }
    EXPECT_EQ(threads_cleaned_up.load(), tasks);
}

TEST(TaskRuntime, WaitingForTasksStopsAtTheLimitAndEndsWhenTheyHave) {
    threads_cleaned_up = 0;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TaskRuntime runtime;
    EXPECT_TRUE(runtime.spawn(use_per_thread_state));
    EXPECT_TRUE(runtime.spawn([released] {
        use_per_thread_state();
        released.wait();
    }));

    EXPECT_FALSE(runtime.wait_for_tasks(0ms));  // one still waits
    release.set_value();
    EXPECT_TRUE(runtime.wait_for_tasks(60s));
    EXPECT_EQ(threads_cleaned_up.load(), 2);
}

TEST(TaskRuntime, ATaskWhoseThreadCannotStartFailsAndLeavesNothingToWaitFor) {
    threads_cleaned_up = 0;
    std::atomic<bool> ran{false};
    {
        TaskRuntime runtime;
        {
            const testing::ThreadsCannotStart refused;
            const Result<void> started = runtime.spawn([&ran] { ran = true; });
            ASSERT_FALSE(started.ok());
            EXPECT_TRUE(started.error().starts_with("Could not start a task: ")) << started.error();
        }
        EXPECT_TRUE(runtime.wait_for_tasks(0ms));
        // Once threads start again, so do tasks.
        EXPECT_TRUE(runtime.spawn(use_per_thread_state));
    }  // going away waits for the task that ran, and only for it
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(threads_cleaned_up.load(), 1);
}

}  // namespace
}  // namespace zevra
