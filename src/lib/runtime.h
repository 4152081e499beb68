#pragma once
// The async runtime: every task runs on a worker thread of its own, so a task
// that waits (network, Keychain, prompt, notification centre) simply blocks
// its worker while the main thread stays free.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "util/result.h"

namespace zevra {

// The worker threads of the tasks that end (the commands). Whatever a task
// leaves behind when its thread ends (the TLS library's per-thread state, for
// one) is gone once the runtime has waited for it.
class TaskRuntime {
public:
    TaskRuntime() = default;
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;
    // Waits for every task still running and for its thread to end.
    ~TaskRuntime();

    // Runs `task` on a new worker thread and returns at once. When no thread
    // can be started the task does not run and the failure says why.
    Result<void> spawn(std::function<void()> task);

    // Waits until every task started so far has ended, or `limit` has passed;
    // true when none is left running.
    bool wait_for_tasks(std::chrono::steady_clock::duration limit);

private:
    struct Worker {
        std::thread thread;
        bool ended = false;  // guarded by mutex_; set by the worker itself
    };

    bool all_ended() const;        // with mutex_ held
    void join_ended_workers();     // with mutex_ held

    std::mutex mutex_;
    std::condition_variable task_ended_;
    std::list<Worker> workers_;  // a list: each worker marks its own entry
};

// Starts an endless background loop on a thread of its own that runs until
// the process ends; nothing waits for it. Only for the loops setup starts,
// whose app lives as long as the process.
void spawn_for_process_life(std::function<void()> loop);

}  // namespace zevra
