#pragma once
// Bounds a request's wait for its reply: the reply races a sleep on the
// given clock (the continuous clock in production, so time asleep counts).
//
// asio's `||` on awaitables ends at the first side that completes without an
// exception. A failed reply is a value here (an Expected), not an exception,
// so it would end the race too; but an operation that throws would leave
// `||` waiting for the timer, the whole time-out, where the call should fail
// at once ("produced no result"). The race therefore uses a parallel group
// that ends at the first completion of either kind. The group completes only
// after the loser has finished too, so both sides must end promptly when
// cancelled: the clock's sleep does, and so does a ReplyWaiter's wait.

#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "OrvantaMCPService/ReplyWaiter.h"
#include "platform/Clock.h"

namespace orvanta {

inline constexpr std::chrono::seconds serviceRequestTimeout{60};

// "The <label> request timed out after <whole seconds>s"
[[nodiscard]] inline ServiceClientError requestTimedOut(const std::string& label, platform::Clock::Duration timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return ServiceClientError::transport(
        ServiceRemoteError{"The " + label + " request timed out after " + std::to_string(seconds) + "s"});
}

// Runs `operation` (a callable returning asio::awaitable<ReplyOutcome<T>>)
// against the time-out. The first outcome wins; the other side is cancelled.
// Cancelling the caller cancels both, and the call fails with `cancelled`.
template <class T, class Operation>
asio::awaitable<ReplyOutcome<T>> withRequestTimeout(std::string label, platform::Clock::Duration timeout,
                                                    std::shared_ptr<platform::Clock> clock, Operation operation) {
    // Optional results: a coroutine's result must be default-constructible
    // for the parallel group, and nothing at all is the "no result" case.
    using Contest = std::optional<ReplyOutcome<T>>;
    auto contestant = [operation = std::move(operation)]() mutable -> asio::awaitable<Contest> {
        co_return Contest(co_await operation());
    };
    auto timer = [clock, timeout, label]() -> asio::awaitable<Contest> {
        if (co_await clock->sleep(timeout)) {
            co_return Contest(unexpected(requestTimedOut(label, timeout)));
        }
        co_return Contest(unexpected(ServiceClientError::cancelled()));
    };
    auto executor = co_await asio::this_coro::executor;
    // Named outside the co_await expression (the trap in platform/EventLoop.h).
    auto race = asio::experimental::make_parallel_group(
        asio::co_spawn(executor, std::move(contestant), asio::experimental::deferred),
        asio::co_spawn(executor, std::move(timer), asio::experimental::deferred));
    auto [order, replyError, reply, timerError, timedOut] =
        co_await race.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    const bool replyFirst = order[0] == 0;
    std::exception_ptr& error = replyFirst ? replyError : timerError;
    Contest& first = replyFirst ? reply : timedOut;
    if (error || !first) {
        co_return unexpected(
            ServiceClientError::transport(ServiceRemoteError{"The " + label + " request produced no result"}));
    }
    co_return std::move(*first);
}

}  // namespace orvanta
