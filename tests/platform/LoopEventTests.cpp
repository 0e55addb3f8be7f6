/*
 * Exercises LoopEvent, a flag whose wait() is an awaitable on an io_context executor. Waiters run
 * as detached coroutines that store the awaited bool, and the loop is polled by hand so each step
 * can check which waits have finished. The tests show that set() wakes every pending waiter with
 * true, that waits begun while the event is set finish at once until reset(), and that a terminal
 * cancellation ends only the cancelled wait, with false.
 */
#include "platform/LoopEvent.h"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <optional>
#include <vector>

namespace orvanta::platform {
namespace {

// Runs what is ready (also after the loop ran out of work before).
void poll(asio::io_context& io) {
    // Once poll() runs out of work the io_context counts as stopped, so without restart() every
    // later poll would do nothing.
    io.restart();
    io.poll();
}

// Starts a wait on `io` and records its result when it completes.
void startWaiter(asio::io_context& io, LoopEvent& event, std::optional<bool>& result,
                 asio::cancellation_slot slot = {}) {
    // The bound slot lets a test cancel this one wait; the default slot is connected to no signal,
    // so such a wait can only end by set().
    asio::co_spawn(
        io, [&event, &result]() -> asio::awaitable<void> { result = co_await event.wait(); },
        asio::bind_cancellation_slot(slot, asio::detached));
}

TEST(LoopEventTests, SettingWakesEveryWaiterAndLaterWaitsReturnAtOnceUntilReset) {
    asio::io_context io;
    LoopEvent event(io.get_executor());
    std::vector<std::optional<bool>> results(2);
    startWaiter(io, event, results[0]);
    startWaiter(io, event, results[1]);
    poll(io);
    EXPECT_EQ(results[0], std::nullopt);

    event.set();
    poll(io);
    EXPECT_EQ(results, (std::vector<std::optional<bool>>{true, true}));

    std::optional<bool> late;
    startWaiter(io, event, late);
    poll(io);
    EXPECT_EQ(late, true);

    event.reset();
    std::optional<bool> afterReset;
    startWaiter(io, event, afterReset);
    poll(io);
    EXPECT_EQ(afterReset, std::nullopt);
    event.set();
    poll(io);
    EXPECT_EQ(afterReset, true);
}

TEST(LoopEventTests, ACancelledWaitEndsAtOnceWithFalseAndLeavesOthersWaiting) {
    asio::io_context io;
    LoopEvent event(io.get_executor());
    asio::cancellation_signal cancel;
    std::optional<bool> cancelled;
    std::optional<bool> other;
    startWaiter(io, event, cancelled, cancel.slot());
    startWaiter(io, event, other);
    poll(io);
    // The signal reaches only the first waiter through the slot bound in startWaiter; the next
    // poll lets that wait finish.
    cancel.emit(asio::cancellation_type::terminal);
    poll(io);
    EXPECT_EQ(cancelled, false);
    EXPECT_EQ(other, std::nullopt);
    // A cancelled wait leaves the event unset, so the other waiter is still pending until set()
    // below.
    EXPECT_FALSE(event.isSet());
    event.set();
    poll(io);
    EXPECT_EQ(other, true);
}

}  // namespace
}  // namespace orvanta::platform
