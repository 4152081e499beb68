#include "lib/runtime.h"

#include <algorithm>
#include <system_error>

namespace zevra {

TaskRuntime::~TaskRuntime() {
    std::unique_lock lock(mutex_);
    task_ended_.wait(lock, [this] { return all_ended(); });
    join_ended_workers();
}

Result<void> TaskRuntime::spawn(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    join_ended_workers();
    // The entry joins the others only once its thread runs: a thread that
    // cannot start leaves nothing behind to be waited for.
    std::list<Worker> starting(1);
    Worker& worker = starting.front();
    try {
        // The thread touches only its entry's `ended`, and that under the lock.
        worker.thread = std::thread([this, &worker, task = std::move(task)] {
            task();
            {
                std::lock_guard ended_lock(mutex_);
                worker.ended = true;
            }
            task_ended_.notify_all();
        });
    } catch (const std::system_error& error) {
        return fail("Could not start a task: " + error.code().message() + ".");
    }
    workers_.splice(workers_.end(), starting);
    return {};
}

bool TaskRuntime::wait_for_tasks(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(mutex_);
    const bool all = task_ended_.wait_for(lock, limit, [this] { return all_ended(); });
    join_ended_workers();
    return all;
}

bool TaskRuntime::all_ended() const {
    return std::ranges::all_of(workers_, &Worker::ended);
}

void TaskRuntime::join_ended_workers() {
    // An ended worker only has its thread's own clean-up left, which needs
    // nothing of the runtime: joining it under the lock is short and safe.
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.ended) return false;
        worker.thread.join();
        return true;
    });
}

void spawn_for_process_life(std::function<void()> loop) {
    std::thread(std::move(loop)).detach();
}

}  // namespace zevra
