#include "platform/Clock.h"

#include <asio/basic_waitable_timer.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <time.h>

namespace orvanta::platform {
namespace {

// CLOCK_BOOTTIME as a chrono clock, so that asio timers can wait on it.
struct BootClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec spec{};
        ::clock_gettime(CLOCK_BOOTTIME, &spec);
        return time_point(std::chrono::seconds(spec.tv_sec) + std::chrono::nanoseconds(spec.tv_nsec));
    }
};

// The reactor waits on CLOCK_MONOTONIC, which stands still while the machine
// sleeps; waking at least once a second lets the timer see time asleep soon
// after resume instead of oversleeping by the suspension.
struct BootWaitTraits {
    static constexpr BootClock::duration longestWait = std::chrono::seconds(1);

    static BootClock::duration to_wait_duration(const BootClock::duration& duration) {
        return std::min(duration, longestWait);
    }
    static BootClock::duration to_wait_duration(const BootClock::time_point& deadline) {
        const auto now = BootClock::now();
        return deadline <= now ? BootClock::duration::zero() : std::min(deadline - now, longestWait);
    }
};

using BootTimer = asio::basic_waitable_timer<BootClock, BootWaitTraits>;

class ContinuousClock final : public Clock {
public:
    [[nodiscard]] TimePoint now() const override {
        return TimePoint(BootClock::now().time_since_epoch());
    }

    asio::awaitable<bool> sleep(Duration duration) override {
        const auto state = co_await asio::this_coro::cancellation_state;
        if (state.cancelled() != asio::cancellation_type::none) co_return false;
        BootTimer timer(co_await asio::this_coro::executor, duration);
        std::error_code error;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        co_return !error;
    }

    [[nodiscard]] std::unique_ptr<Alarm> startAlarm(asio::any_io_executor executor, Duration duration,
                                                    std::function<void()> onTime) override {
        auto alarm = std::make_unique<BootAlarm>(std::move(executor), duration);
        alarm->timer.async_wait([onTime = std::move(onTime)](const std::error_code& error) {
            if (!error) {
                onTime();
            }
        });
        return alarm;
    }

private:
    struct BootAlarm final : Alarm {
        BootAlarm(asio::any_io_executor executor, Duration duration) : timer(std::move(executor), duration) {}
        BootTimer timer;  // destroyed, it completes its wait as cancelled
    };
};

}  // namespace

std::shared_ptr<Clock> continuousClock() {
    static const auto shared = std::make_shared<ContinuousClock>();
    return shared;
}

}  // namespace orvanta::platform
