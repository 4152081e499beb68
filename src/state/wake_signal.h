#pragma once
// A one-permit wake-up signal: signals never block, never add up, and a signal
// given while nobody waits is kept for the next wait.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zevra {

class WakeSignal {
public:
    void signal();

    // Waits until a signal arrives or the timeout passes; true when woken by a
    // signal (the permit is used up).
    bool wait_for(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool permit_ = false;
};

}  // namespace zevra
