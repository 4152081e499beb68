#pragma once
// A centre's clock that stands still until the test moves it, so whether a
// request is due never depends on how fast the test runs. It counts how often
// the centre has read it, so a test can wait until the centre has looked at
// the time it shows.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zevra::testing {

class ManualClock {
public:
    explicit ManualClock(std::int64_t ms) : ms_(ms) {}
    std::function<std::int64_t()> reader() {
        return [this] {
            ++reads_;
            return ms_.load();
        };
    }
    void set(std::int64_t ms) { ms_ = ms; }
    void advance(std::chrono::milliseconds by) { ms_ += by.count(); }
    int reads() const { return reads_; }

private:
    std::atomic<std::int64_t> ms_;
    std::atomic<int> reads_ = 0;
};

}  // namespace zevra::testing
