/*
 * Runs one pending wait at a time. wait() replaces any earlier callback and restarts the
 * single-shot timer, so only the latest callback fires. cancel() stops the timer and drops the
 * callback.
 */
#include "OrvantaDesign/TimerLoadingClock.h"

#include <utility>

namespace orvanta::design {

TimerLoadingClock::TimerLoadingClock()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The callback may start the next wait, which replaces done_.
        auto done = std::exchange(done_, nullptr);
        if (done) {
            done();
        }
    });
}

void TimerLoadingClock::wait(LoadingDuration duration, std::function<void()> done)
{
    done_ = std::move(done);
    timer_.start(duration);
}

void TimerLoadingClock::cancel()
{
    timer_.stop();
    done_ = nullptr;
}

}  // namespace orvanta::design
