#pragma once
// The waiter of one request: a one-shot completion that takes the request's
// outcome, awaited by the request's coroutine on the event loop.

#include <asio/any_io_executor.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <optional>

#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

template <class T>
using ReplyOutcome = Expected<T, ServiceClientError>;

template <class T>
class ReplyWaiter {
public:
    explicit ReplyWaiter(asio::any_io_executor executor) : wakeUp_(std::move(executor), asio::steady_timer::time_point::max()) {}

    // Takes the first outcome; later ones are ignored.
    void complete(ReplyOutcome<T> outcome) {
        if (outcome_) {
            return;
        }
        outcome_.emplace(std::move(outcome));
        wakeUp_.cancel();
    }

    [[nodiscard]] bool isCompleted() const { return outcome_.has_value(); }

    // The outcome; when the awaiting operation is cancelled first, the waiter
    // completes with `cancelled` and that is returned at once.
    asio::awaitable<ReplyOutcome<T>> wait() {
        if (!outcome_) {
            co_await wakeUp_.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        }
        complete(unexpected(ServiceClientError::cancelled()));  // no-op when an outcome came
        co_return *outcome_;
    }

private:
    // The timer never expires: complete() cancels it to wake the waiting
    // coroutine, and cancelling that coroutine ends the wait just the same.
    asio::steady_timer wakeUp_;
    std::optional<ReplyOutcome<T>> outcome_;
};

}  // namespace orvanta
