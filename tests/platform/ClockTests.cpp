/*
 * Tests the two Clock implementations: ManualClock, whose time moves only through advance, and the
 * clock from continuousClock, which follows real time. A sleep is an awaitable that yields true
 * when its deadline is reached and false when it is cancelled or its clock is destroyed. The tests
 * drive asio io_contexts with poll, so the effect of each step can be checked before time moves
 * again. sleeperCount shows how many sleeps the manual clock still holds, which reveals whether
 * finished, cancelled or orphaned sleeps were removed. Alarms run a callback once on a given
 * executor and never run after their handle is dropped.
 */
#include "platform/Clock.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <optional>
#include <thread>

namespace orvanta::platform {
namespace {

using namespace std::chrono_literals;

// Starts a sleep on `io` and records its result when it completes.
void startSleeper(asio::io_context& io, Clock& clock, Clock::Duration duration, std::optional<bool>& result,
                  asio::cancellation_slot slot = {}) {
    // The coroutine captures clock and result by reference, so both must outlive the pending
    // sleep. Binding the slot lets a test cancel the sleep; the default empty slot never cancels
    // it.
    asio::co_spawn(
        io, [&clock, duration, &result]() -> asio::awaitable<void> { result = co_await clock.sleep(duration); },
        asio::bind_cancellation_slot(slot, asio::detached));
}

TEST(ManualClockTest, SleepEndsWhenTimeReachesTheDeadline) {
    asio::io_context io;
    ManualClock clock;
    const auto start = clock.now();
    std::optional<bool> result;
    startSleeper(io, clock, 60s, result);
    // One poll runs the coroutine up to its co_await, which registers the sleep with the clock.
    io.poll();
    EXPECT_EQ(clock.sleeperCount(), 1U);

    clock.advance(59s);
    io.poll();
    EXPECT_EQ(result, std::nullopt);

    // Reaching exactly 60s resumes the sleeper, so the deadline itself counts as reached.
    clock.advance(1s);
    io.poll();
    EXPECT_EQ(result, true);
    EXPECT_EQ(clock.sleeperCount(), 0U);
    EXPECT_EQ(clock.now() - start, 60s);
}

TEST(ManualClockTest, CancellationEndsTheSleepWithFalse) {
    asio::io_context io;
    ManualClock clock;
    asio::cancellation_signal signal;
    std::optional<bool> result;
    startSleeper(io, clock, 60s, result, signal.slot());
    io.poll();
    ASSERT_EQ(clock.sleeperCount(), 1U);

    // The false result and the count dropping to zero show that cancellation both resumes the
    // waiter and removes it from the clock.
    signal.emit(asio::cancellation_type::terminal);
    io.poll();
    EXPECT_EQ(result, false);
    EXPECT_EQ(clock.sleeperCount(), 0U);

    clock.advance(60s);  // a cancelled sleeper is not woken a second time
    // poll leaves the context stopped once it runs out of work, so restart is needed before it
    // will run handlers again.
    io.restart();
    io.poll();
    EXPECT_EQ(result, false);
}

TEST(ManualClockTest, SeveralSleepersWakeInDeadlineOrder) {
    asio::io_context io;
    ManualClock clock;
    std::vector<int> woken;
    // Sleepers start in the order 30, 10, 20. Advancing to 25s wakes only 10 and 20, in deadline
    // order, and another 5s reaches 30.
    for (const int seconds : {30, 10, 20}) {
        asio::co_spawn(
            io,
            [&clock, &woken, seconds]() -> asio::awaitable<void> {
                if (co_await clock.sleep(std::chrono::seconds(seconds))) woken.push_back(seconds);
            },
            asio::detached);
    }
    io.poll();
    ASSERT_EQ(clock.sleeperCount(), 3U);

    clock.advance(25s);
    io.poll();
    EXPECT_EQ(woken, (std::vector<int>{10, 20}));

    clock.advance(5s);
    io.poll();
    EXPECT_EQ(woken, (std::vector<int>{10, 20, 30}));
}

TEST(ManualClockTest, EachSleeperResumesOnItsOwnExecutor) {
    asio::io_context first;
    asio::io_context second;
    ManualClock clock;
    std::optional<bool> firstResult;
    std::optional<bool> secondResult;
    startSleeper(first, clock, 5s, firstResult);
    startSleeper(second, clock, 5s, secondResult);
    first.poll();
    second.poll();
    ASSERT_EQ(clock.sleeperCount(), 2U);

    // Both sleepers are due after this one advance, yet each resumes only when its own io_context
    // is polled. The wake-up is therefore posted to the sleeper's executor rather than run inside
    // advance.
    clock.advance(5s);
    first.poll();
    EXPECT_EQ(firstResult, true);
    EXPECT_EQ(secondResult, std::nullopt) << "resumed outside its own io_context";
    second.poll();
    EXPECT_EQ(secondResult, true);
}

TEST(ManualClockTest, ZeroOrNegativeSleepsEndAtOnce) {
    // A zero or negative duration completes with true on the first poll, without any advance.
    for (const auto duration : {Clock::Duration::zero(), Clock::Duration(-1s)}) {
        SCOPED_TRACE(duration.count());
        asio::io_context io;
        ManualClock clock;
        std::optional<bool> result;
        startSleeper(io, clock, duration, result);
        io.poll();
        EXPECT_EQ(result, true);
    }
}

TEST(ManualClockTest, AdvancingFromAnotherThreadWakesARunningLoop) {
    asio::io_context io;
    ManualClock clock;
    std::optional<bool> result;
    startSleeper(io, clock, 3600s, result);
    std::jthread loop([&io] { io.run(); });
    while (clock.sleeperCount() == 0) std::this_thread::yield();
    clock.advance(3600s);
    loop.join();  // run() returns once the woken sleeper has finished
    EXPECT_EQ(result, true);
}

TEST(ManualClockTest, DestroyingTheClockReleasesItsSleepers) {
    asio::io_context io;
    std::optional<bool> result;
    {
        ManualClock clock;
        // Once the clock goes out of scope its pending sleep ends with false, and run returns
        // because no work remains.
        startSleeper(io, clock, 60s, result);
        io.poll();
    }
    io.run();
    EXPECT_EQ(result, false);
}

TEST(ManualClockTest, DestroyingTheContextEndsItsSleepers) {
    ManualClock clock;
    bool frameEnded = false;
    {
        struct EndMarker {
            bool& ended;
            ~EndMarker() { ended = true; }
        };
        // Destroying the io_context destroys the suspended coroutine frame, which the marker's
        // destructor records, and the clock drops that sleeper.
        asio::io_context io;
        asio::co_spawn(
            io,
            [&clock, &frameEnded]() -> asio::awaitable<void> {
                const EndMarker marker{frameEnded};
                co_await clock.sleep(60s);
            },
            asio::detached);
        io.poll();
        ASSERT_EQ(clock.sleeperCount(), 1U);
    }
    EXPECT_TRUE(frameEnded);
    EXPECT_EQ(clock.sleeperCount(), 0U);
    clock.advance(60s);  // nothing left to post into the destroyed context
}

TEST(ManualClockTest, HugeDurationsSaturateInsteadOfWrapping) {
    asio::io_context io;
    ManualClock clock;
    std::optional<bool> result;
    // The deadline "now plus max" would overflow, so it is clamped to the largest time point.
    // Advancing 24h does not reach it, and a further max advance leaves now() saturated at
    // TimePoint::max.
    startSleeper(io, clock, Clock::Duration::max(), result);
    io.poll();
    clock.advance(24h);
    io.poll();
    EXPECT_EQ(result, std::nullopt);
    clock.advance(Clock::Duration::max());
    io.poll();
    EXPECT_EQ(result, true);
    EXPECT_EQ(clock.now(), Clock::TimePoint::max());
}

// An alarm on either clock: runs once at its deadline, never once dropped.
class AlarmTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<Clock::Alarm> start(Clock::Duration duration) {
        // The callback counts rings in rang_, which the fixture owns, so an alarm must not outlive
        // the fixture.
        return clock_->startAlarm(io_.get_executor(), duration, [this] { ++rang_; });
    }
    // Lets `duration` pass on the clock and runs what is due.
    void pass(Clock::Duration duration) {
        // With the manual clock, time jumps and one poll runs what is due. With the continuous
        // clock, run_for really waits that long while it handles events. Either way, restart
        // undoes the stop left by an earlier poll or run.
        if (manual_) {
            manual_->advance(duration);
            io_.restart();
            io_.poll();
        } else {
            io_.restart();
            io_.run_for(duration);
        }
    }

    asio::io_context io_;
    // A true parameter selects the manual clock. clock_ shares ownership with manual_, so a test
    // advances time through manual_ and starts alarms through the Clock interface.
    std::shared_ptr<ManualClock> manual_ = GetParam() ? std::make_shared<ManualClock>() : nullptr;
    std::shared_ptr<Clock> clock_ = manual_ ? std::shared_ptr<Clock>(manual_) : continuousClock();
    int rang_ = 0;
};

TEST_P(AlarmTest, RingsOnceAtItsDeadline) {
    const auto alarm = start(5ms);
    pass(4ms);
    // This check runs only on the manual clock, because real time spent before the pass may
    // already reach the 5ms deadline.
    if (manual_) {
        EXPECT_EQ(rang_, 0);
    }
    pass(50ms);
    EXPECT_EQ(rang_, 1);
    // A further 50ms shows that the alarm rings only once.
    pass(50ms);
    EXPECT_EQ(rang_, 1);
}

TEST_P(AlarmTest, ADroppedAlarmNeverRingsAndLeavesNothingWaiting) {
    // Dropping the handle at once cancels the alarm: the manual clock keeps no sleeper, nothing
    // rings, and a poll that runs zero handlers shows no stale work was posted.
    start(5ms).reset();
    if (manual_) {
        EXPECT_EQ(manual_->sleeperCount(), 0U);
    }
    pass(50ms);
    EXPECT_EQ(rang_, 0);
    io_.restart();
    EXPECT_EQ(io_.poll(), 0U);  // no work left behind on the loop
}

// Each instantiation is named after its parameter, so a failure reads as Manual or Continuous.
INSTANTIATE_TEST_SUITE_P(Clocks, AlarmTest, ::testing::Bool(),
                         [](const auto& suite) { return suite.param ? "Manual" : "Continuous"; });

TEST(ContinuousClockTest, ShortSleepCompletesWithTrueAfterItsDuration) {
    asio::io_context io;
    const auto clock = continuousClock();
    const auto before = clock->now();
    std::optional<bool> result;
    startSleeper(io, *clock, 5ms, result);
    io.run();
    EXPECT_EQ(result, true);
    // Only a lower bound is checked, because a real sleep may end late.
    EXPECT_GE(clock->now() - before, 5ms);
}

TEST(ContinuousClockTest, CancellationEndsTheSleepWithFalse) {
    asio::io_context io;
    const auto clock = continuousClock();
    asio::cancellation_signal signal;
    std::optional<bool> result;
    startSleeper(io, *clock, 1h, result, signal.slot());
    io.poll();
    EXPECT_EQ(result, std::nullopt);
    signal.emit(asio::cancellation_type::terminal);
    // After cancellation, run returns as soon as the sleeper ends, without waiting the hour.
    io.run();
    EXPECT_EQ(result, false);
}

}  // namespace
}  // namespace orvanta::platform
