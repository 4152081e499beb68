/*
 * Keeps the current flow's cancel flag under a mutex. begin hands out a fresh flag and raises the
 * one it replaces, and cancel raises and clears the current flag.
 */
#include "state/flow_slot.h"

#include <utility>

namespace zevra {

CancelFlag FlowSlot::begin() {
    auto fresh = std::make_shared<std::atomic<bool>>(false);
    CancelFlag older;
    {
        std::lock_guard lock(mutex_);
        older = std::exchange(flag_, fresh);
    }
    if (older) older->store(true);
    return fresh;
}

void FlowSlot::cancel() {
    CancelFlag taken;
    {
        std::lock_guard lock(mutex_);
        taken = std::exchange(flag_, nullptr);
    }
    if (taken) taken->store(true);
}

}  // namespace zevra
