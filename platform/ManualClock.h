#pragma once
// A clock for tests: time stands still until advance() moves it.

#include "platform/Clock.h"

#include <cstddef>
#include <memory>

namespace orvanta::platform {

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{});
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    [[nodiscard]] TimePoint now() const override;
    // Completes when advance() reaches the deadline (at once for a duration
    // of zero or less), resuming the sleeper on its own executor; completes
    // with false on terminal cancellation of the awaiting operation.
    asio::awaitable<bool> sleep(Duration duration) override;
    // Counted and woken as a sleeper; destroyed, it leaves the count at once.
    [[nodiscard]] std::unique_ptr<Alarm> startAlarm(asio::any_io_executor executor, Duration duration,
                                                    std::function<void()> onTime) override;

    // Moves time on and wakes, in deadline order, every sleeper whose
    // deadline has come. Callable from any thread.
    void advance(Duration duration);

    // How many sleeps are waiting, so a test can tell that a task has
    // reached its sleep before it moves time.
    [[nodiscard]] std::size_t sleeperCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvanta::platform
