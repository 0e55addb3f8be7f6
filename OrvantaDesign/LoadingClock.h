#pragma once
// The waits of the loading view's cycle. One wait at a time: starting a wait
// replaces the pending one. The callback always runs from the event loop,
// never inside wait(), so every step returns to the loop even when a
// duration is zero.

#include "OrvantaDesign/LoadingCycle.h"

#include <functional>

namespace orvanta::design {

class LoadingClock {
public:
    virtual ~LoadingClock() = default;
    virtual void wait(LoadingDuration duration, std::function<void()> done) = 0;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isWaiting() const = 0;
};

}  // namespace orvanta::design
