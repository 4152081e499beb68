// The task runtime over real threads: what a task's thread leaves behind when
// it ends (as the TLS library's per-thread state does) is gone once the
// runtime has waited for it.

#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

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
        for (int i = 0; i < tasks; ++i) runtime.spawn(use_per_thread_state);
    }
    EXPECT_EQ(threads_cleaned_up.load(), tasks);
}

TEST(TaskRuntime, WaitingForTasksStopsAtTheLimitAndEndsWhenTheyHave) {
    threads_cleaned_up = 0;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TaskRuntime runtime;
    runtime.spawn(use_per_thread_state);
    runtime.spawn([released] {
        use_per_thread_state();
        released.wait();
    });

    EXPECT_FALSE(runtime.wait_for_tasks(0ms));  // one still waits
    release.set_value();
    EXPECT_TRUE(runtime.wait_for_tasks(60s));
    EXPECT_EQ(threads_cleaned_up.load(), 2);
}

}  // namespace
}  // namespace zevra
