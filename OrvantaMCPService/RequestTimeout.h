#pragma once
// Bounds a request's wait for its reply: the reply races a sleep on the
// given clock (the continuous clock in production, so time asleep counts).
//
// The race has one slot, the request's ReplyWaiter: the reply and the sleep
// both complete it and the first outcome stays. The caller waits on the slot
// alone; the sleep, cancelled when the wait ends, is not waited for.

#include <asio/any_io_executor.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "OrvantaMCPService/ReplyWaiter.h"
#include "platform/Clock.h"
#include "platform/LoopEvent.h"

namespace orvanta {

inline constexpr std::chrono::seconds serviceRequestTimeout{60};

// "The <label> request timed out after <whole seconds>s"
[[nodiscard]] inline ServiceClientError requestTimedOut(const std::string& label, platform::Clock::Duration timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return ServiceClientError::transport(
        ServiceRemoteError{"The " + label + " request timed out after " + std::to_string(seconds) + "s"});
}

// Delivers terminal cancellation to the operation bound to `signal`.
void cancelAtOnce(asio::cancellation_signal& signal);

// Waits for `waiter` at most `timeout`: a sleep on `clock` completes it with
// the time-out unless an outcome came first, and is cancelled when the wait
// ends. Cancelling the caller ends the wait at once with `cancelled`.
template <class T>
asio::awaitable<ReplyOutcome<T>> withRequestTimeout(std::string label, platform::Clock::Duration timeout,
                                                    std::shared_ptr<platform::Clock> clock,
                                                    std::shared_ptr<ReplyWaiter<T>> waiter) {
    auto cancelSleep = std::make_shared<asio::cancellation_signal>();
    auto slept = [waiter, clock, cancelSleep, label = std::move(label), timeout](const std::exception_ptr& error,
                                                                                 bool elapsed) {
        if (!error && elapsed) {
            waiter->complete(unexpected(requestTimedOut(label, timeout)));
        }
    };
    asio::co_spawn(co_await asio::this_coro::executor, clock->sleep(timeout),
                   asio::bind_cancellation_slot(cancelSleep->slot(), std::move(slept)));
    auto outcome = co_await waiter->wait();
    cancelAtOnce(*cancelSleep);
    co_return outcome;
}

// An operation raced against the time-out: its outcome goes to `outcome`,
// `ended` is set once it has finished.
template <class T>
struct TimedOperation {
    explicit TimedOperation(const asio::any_io_executor& executor)
        : outcome(std::make_shared<ReplyWaiter<T>>(executor)), ended(executor) {}

    void end(ReplyOutcome<T> result) {
        outcome->complete(std::move(result));
        ended.set();
    }

    std::shared_ptr<ReplyWaiter<T>> outcome;
    platform::LoopEvent ended;
    asio::cancellation_signal cancel;
};

// Runs `operation` (a callable returning asio::awaitable<ReplyOutcome<T>>)
// against the time-out. The first outcome wins; the other side is cancelled.
// Cancelling the caller cancels both, and the call fails with `cancelled`.
// An operation that throws ends the call at once ("produced no result"). The
// call returns only once the operation has ended, so an operation given up
// leaves nothing behind.
template <class T, class Operation>
asio::awaitable<ReplyOutcome<T>> withRequestTimeout(std::string label, platform::Clock::Duration timeout,
                                                    std::shared_ptr<platform::Clock> clock, Operation operation) {
    auto executor = co_await asio::this_coro::executor;
    auto run = std::make_shared<TimedOperation<T>>(executor);
    auto contestant = [run, operation = std::move(operation)]() mutable -> asio::awaitable<void> {
        run->end(co_await operation());
    };
    auto finished = [run, label](const std::exception_ptr& error) {
        if (error) {
            run->end(unexpected(
                ServiceClientError::transport(ServiceRemoteError{"The " + label + " request produced no result"})));
        }
    };
    asio::co_spawn(executor, std::move(contestant), asio::bind_cancellation_slot(run->cancel.slot(), std::move(finished)));

    auto outcome = co_await withRequestTimeout(std::move(label), timeout, std::move(clock), run->outcome);
    if (!run->ended.isSet()) {
        cancelAtOnce(run->cancel);
        // The caller may be cancelled already: wait for the operation's end
        // all the same, then restore the caller's setting.
        const bool throwIfCancelled = co_await asio::this_coro::throw_if_cancelled();
        co_await asio::this_coro::throw_if_cancelled(false);
        while (!run->ended.isSet()) {
            (void)co_await run->ended.wait();
        }
        co_await asio::this_coro::throw_if_cancelled(throwIfCancelled);
    }
    co_return outcome;
}

}  // namespace orvanta
