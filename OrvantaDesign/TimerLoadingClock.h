#pragma once
// The loading clock of a running application: one single-shot QTimer on the
// monotonic clock.

#include "OrvantaDesign/LoadingClock.h"

#include <QTimer>

namespace orvanta::design {

class TimerLoadingClock final : public LoadingClock {
public:
    TimerLoadingClock();

    void wait(LoadingDuration duration, std::function<void()> done) override;
    void cancel() override;
    [[nodiscard]] bool isWaiting() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> done_;
};

}  // namespace orvanta::design
