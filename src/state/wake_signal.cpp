#include "state/wake_signal.h"

namespace zevra {

// The permit is set under the mutex and notified after release, so the woken waiter does not stall
// on the lock.
void WakeSignal::signal() {
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
    }
    woken_.notify_one();
}

bool WakeSignal::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const bool woken = woken_.wait_for(lock, timeout, [this] { return permit_; });
    // Clearing after the wait uses up the permit. On timeout it was already false.
    permit_ = false;
    return woken;
}

}  // namespace zevra
