/*
 * Covers two small synchronization helpers. WakeSignal holds at most one pending permit: signal
 * sets it, and wait_for consumes it or returns false once the timeout passes. FlowSlot holds the
 * cancel flag of the flow under way. begin hands out a fresh flag and sets the one it replaces;
 * cancel sets the current flag and empties the slot.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "state/flow_slot.h"
#include "state/wake_signal.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

TEST(WakeSignal, PauseRunsOutWithoutASignal) {
    WakeSignal wake;
    EXPECT_FALSE(wake.wait_for(10ms));
}

TEST(WakeSignal, SignalBeforeTheWaitIsKeptForIt) {
    WakeSignal wake;
    wake.signal();
    EXPECT_TRUE(wake.wait_for(10s));
}

TEST(WakeSignal, PermitsDoNotAddUp) {
    WakeSignal wake;
    wake.signal();
    wake.signal();
    wake.signal();
    EXPECT_TRUE(wake.wait_for(10s));
    EXPECT_FALSE(wake.wait_for(10ms));
}

TEST(WakeSignal, SignalEndsAWaitUnderWay) {
    WakeSignal wake;
    std::jthread signaller([&] {
        std::this_thread::sleep_for(20ms);
        wake.signal();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(wake.wait_for(30s));
    // The bound only has to sit well below the 30 s timeout, which shows the signal, not the
    // timeout, ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(FlowSlot, NewSignInCancelsTheOneWaiting) {
    FlowSlot slot;
    const CancelFlag first = slot.begin();
    const CancelFlag second = slot.begin();
    EXPECT_TRUE(first->load());
    EXPECT_FALSE(second->load());
}

TEST(FlowSlot, CancelSetsTheFlagOnceAndEmptiesTheSlot) {
    FlowSlot slot;
    slot.cancel();  // nothing under way: nothing happens
    const CancelFlag flag = slot.begin();
    slot.cancel();
    EXPECT_TRUE(flag->load());
    const CancelFlag next = slot.begin();
    EXPECT_FALSE(next->load());
    slot.cancel();
    // The slot is already empty at this point, so the second cancel changes nothing.
    slot.cancel();
    EXPECT_TRUE(next->load());
}

}  // namespace
}  // namespace zevra
