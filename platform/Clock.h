#pragma once
// Clocks for time-outs and sweeps. The continuous clock counts time the
// machine spends asleep; the manual clock moves only when a test says so.

#include <asio/awaitable.hpp>

#include <chrono>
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
};

// CLOCK_BOOTTIME.
[[nodiscard]] std::shared_ptr<Clock> continuousClock();

}  // namespace orvanta::platform
