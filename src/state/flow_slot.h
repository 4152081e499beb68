#pragma once
// The slot holding the cancel flag of the browser sign-in under way.

#include <atomic>
#include <memory>
#include <mutex>

namespace zevra {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class FlowSlot {
public:
    // Puts a fresh flag into the slot and cancels the one it replaces; the
    // caller keeps the returned flag and watches it.
    CancelFlag begin();

    // Takes the flag out of the slot, leaving it empty, and sets it.
    void cancel();

private:
    std::mutex mutex_;
    CancelFlag flag_;
};

}  // namespace zevra
