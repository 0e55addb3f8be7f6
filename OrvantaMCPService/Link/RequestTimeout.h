#pragma once
// Bounds a request's wait for its reply: the reply races an alarm on the
// given clock (the continuous clock in production, so time asleep counts).
//
// The race has one slot, the request's ReplyWaiter: the reply and the alarm
// both complete it and the first outcome stays. The caller waits on the slot
// alone; the alarm, dropped when the wait ends, is not waited for. A plain
// alarm rather than a spawned sleeper, because every request to the companion
// pays for it and almost none expires.

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "OrvantaMCPService/Link/PendingReplies.h"
#include "platform/Clock.h"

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

// Waits for `waiter` at most `timeout`: an alarm on `clock` completes it with
// the time-out unless an outcome came first, and is dropped when the wait
// ends. Cancelling the caller ends the wait at once with `cancelled`.
template <class T>
asio::awaitable<ReplyOutcome<T>> withRequestTimeout(std::string label, platform::Clock::Duration timeout,
                                                    std::shared_ptr<platform::Clock> clock,
                                                    std::shared_ptr<ReplyWaiter<T>> waiter) {
    auto timedOut = [waiter, label = std::move(label), timeout] {
        waiter->complete(unexpected(requestTimedOut(label, timeout)));  // no-op once the wait has its outcome
    };
    const auto alarm = clock->startAlarm(co_await asio::this_coro::executor, timeout, std::move(timedOut));
    auto outcome = co_await waiter->wait();
    co_return outcome;
}

// Runs `operation` (a callable returning asio::awaitable<ReplyOutcome<T>>)
// against the time-out: the first outcome wins, and the operation is then
// cancelled, not waited for. Cancelling the caller ends the call at once with
// `cancelled`; an operation that throws ends it with "produced no result".
template <class T, class Operation>
asio::awaitable<ReplyOutcome<T>> withRequestTimeout(std::string label, platform::Clock::Duration timeout,
                                                    std::shared_ptr<platform::Clock> clock, Operation operation) {
    auto outcome = std::make_shared<ReplyWaiter<T>>(co_await asio::this_coro::executor);
    auto cancel = std::make_shared<asio::cancellation_signal>();
    auto contestant = [outcome, operation = std::move(operation)]() mutable -> asio::awaitable<void> {
        outcome->complete(co_await operation());
    };
    // Holds the signal until the operation has ended.
    auto finished = [outcome, cancel, label](const std::exception_ptr& error) {
        if (error) {
            outcome->complete(
                unexpected(ServiceClientError::transport(ServiceRemoteError{"The " + label + " request produced no result"})));
        }
    };
    asio::co_spawn(co_await asio::this_coro::executor, std::move(contestant),
                   asio::bind_cancellation_slot(cancel->slot(), std::move(finished)));
    auto result = co_await withRequestTimeout(std::move(label), timeout, std::move(clock), outcome);
    cancelAtOnce(*cancel);
    co_return result;
}

}  // namespace orvanta
