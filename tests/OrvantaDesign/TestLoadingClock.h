#pragma once
// A loading clock the test fires by hand; it records every wait asked for.

#include "OrvantaDesign/LoadingClock.h"

#include <functional>
#include <utility>
#include <vector>

namespace orvanta::design {

struct TestClockState {
    std::vector<LoadingDuration> waits;
    std::function<void()> pending;

    // Ends the pending wait, as the event loop would.
    void fire() { std::exchange(pending, nullptr)(); }
};

class TestLoadingClock final : public LoadingClock {
public:
    explicit TestLoadingClock(TestClockState& state) : state_(state) {}

    void wait(LoadingDuration duration, std::function<void()> done) override
    {
        state_.waits.push_back(duration);
        state_.pending = std::move(done);
    }
    void cancel() override { state_.pending = nullptr; }
    bool isWaiting() const override { return static_cast<bool>(state_.pending); }

private:
    TestClockState& state_;
};

}  // namespace orvanta::design
