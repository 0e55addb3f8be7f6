#pragma once
// The waiter of one request: a one-shot completion that takes the request's
// outcome, awaited by the request's coroutine on the event loop.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <optional>

#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"
#include "platform/LoopEvent.h"

namespace orvanta {

template <class T>
using ReplyOutcome = Expected<T, ServiceClientError>;

template <class T>
class ReplyWaiter {
public:
    explicit ReplyWaiter(asio::any_io_executor executor) : completed_(std::move(executor)) {}

    // Takes the first outcome; later ones are ignored.
    void complete(ReplyOutcome<T> outcome) {
        if (outcome_) {
            return;
        }
        outcome_.emplace(std::move(outcome));
        completed_.set();
    }

    [[nodiscard]] bool isCompleted() const { return outcome_.has_value(); }

    // The outcome, moved out to its one awaiter; when the awaiting operation
    // is cancelled first, the waiter completes with `cancelled` and that is
    // returned at once.
    asio::awaitable<ReplyOutcome<T>> wait() {
        (void)co_await completed_.wait();
        complete(unexpected(ServiceClientError::cancelled()));  // no-op when an outcome came
        co_return std::move(*outcome_);
    }

private:
    platform::LoopEvent completed_;
    std::optional<ReplyOutcome<T>> outcome_;
};

}  // namespace orvanta
