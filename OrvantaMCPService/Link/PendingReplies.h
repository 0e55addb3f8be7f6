#pragma once
// The requests of one peer that wait for their replies, keyed by the
// request's identifier: the message id its frame carries, which the process
// never gives twice (it stands in for a random UUID, and needs no second
// match). Each connection's peer has its own table, so no other connection
// can answer for it. Lives on the peer's event loop: every member is called
// there, and of its waiters too.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "platform/Expected.h"
#include "platform/LoopEvent.h"

namespace orvanta {

using RequestID = std::uint64_t;

template <class T>
using ReplyOutcome = Expected<T, ServiceClientError>;

// The waiter of one request: a one-shot completion that takes the request's
// outcome, awaited by the request's coroutine.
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

template <class T>
class PendingReplies {
public:
    void add(RequestID id, std::shared_ptr<ReplyWaiter<T>> waiter) { continuations_[id] = std::move(waiter); }

    // Completes and removes the entry; an identifier without entry (already
    // answered, failed or given up) changes nothing.
    void resolve(RequestID id, ReplyOutcome<T> outcome) {
        auto found = continuations_.find(id);
        if (found == continuations_.end()) {
            return;
        }
        auto waiter = std::move(found->second);
        continuations_.erase(found);
        waiter->complete(std::move(outcome));
    }

    // Whether there was an entry to remove.
    bool remove(RequestID id) { return continuations_.erase(id) > 0; }

    // Empties the table, completing every waiter with the same failure.
    void failAll(const ServiceClientError& error) {
        for (auto& [id, waiter] : std::exchange(continuations_, {})) {
            waiter->complete(unexpected(error));
        }
    }

    [[nodiscard]] std::size_t size() const { return continuations_.size(); }
    [[nodiscard]] bool contains(RequestID id) const { return continuations_.contains(id); }

private:
    std::map<RequestID, std::shared_ptr<ReplyWaiter<T>>> continuations_;
};

}  // namespace orvanta
