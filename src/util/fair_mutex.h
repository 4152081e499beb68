#pragma once
// A mutex that lets its waiters in in the order they came, so a thread that
// takes it again and again (one step at a time) cannot keep out another that
// waits for it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zevra {

class FairMutex {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const std::uint64_t ticket = next_ticket_++;
        turn_moved_.wait(guard, [&] { return serving_ == ticket; });
    }

    void unlock() {
        {
            const std::lock_guard guard(mutex_);
            ++serving_;
        }
        turn_moved_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_moved_;
    std::uint64_t next_ticket_ = 0;  // the next comer's turn
    std::uint64_t serving_ = 0;      // the turn of the one holding it, or the next to
};

}  // namespace zevra
