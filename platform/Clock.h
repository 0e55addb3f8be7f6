#pragma once
// Clocks for time-outs and sweeps. The continuous clock counts time the
// machine spends asleep; the manual clock moves only when a test says so.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace orvanta::platform {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;  // epoch is arbitrary

    virtual ~Clock() = default;
    [[nodiscard]] virtual TimePoint now() const = 0;
    // Completes with true after `duration` on this clock, or with false when
    // the awaiting operation is cancelled (asio per-operation cancellation,
    // e.g. a cancellation signal bound to the co_spawn of the sleeper).
    virtual asio::awaitable<bool> sleep(Duration duration) = 0;

    // A deadline for a wait that is given up far more often than it expires,
    // without a coroutine or cancellation signal of its own: destroying the
    // alarm cancels it. `onTime` runs on `executor` once `duration` has
    // passed, at most once; when the deadline has come it may still run after
    // the alarm is gone, so it owns what it uses.
    class Alarm {
    public:
        virtual ~Alarm() = default;
    };
    [[nodiscard]] virtual std::unique_ptr<Alarm> startAlarm(asio::any_io_executor executor, Duration duration,
                                                            std::function<void()> onTime) = 0;
};

// CLOCK_BOOTTIME.
[[nodiscard]] std::shared_ptr<Clock> continuousClock();

}  // namespace orvanta::platform
