/*
 * Passes chunks from one producer to one awaiting consumer through a vector of pending items, read
 * from nextItem_ and cleared once drained. finish or fail queues a terminal item and drops every
 * later chunk. cancel discards what is pending and makes Failed the answer from then on. next
 * takes an item at once when one is ready; otherwise it waits on a loop event that yield, end and
 * cancel set. The cancellation handler runs at most once: from cancel, or from onCancel when
 * cancel came first.
 */
#include "platform/mcp/EventStream.h"

#include <asio/this_coro.hpp>

namespace orvanta::platform::mcp {

namespace {

// A request stream's priming event, response and end, in one allocation.
constexpr std::size_t typicalItems = 4;

}  // namespace

std::shared_ptr<EventStream> EventStream::make() { return std::make_shared<EventStream>(MadeByMake{}); }

void EventStream::yield(std::string chunk) {
    if (producerEnded_ || cancelled_) {
        return;
    }
    if (items_.capacity() == 0) {
        items_.reserve(typicalItems);
    }
    items_.emplace_back(std::move(chunk));
    wake();
}

void EventStream::finish() {
    if (producerEnded_ || cancelled_) {
        return;
    }
    end(Finished{});
}

void EventStream::fail(std::string reason) {
    if (producerEnded_ || cancelled_) {
        return;
    }
    end(Failed{std::move(reason)});
}

void EventStream::cancel() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    items_.clear();
    nextItem_ = 0;
    // With items_ emptied, take returns this Failed on every later call.
    terminal_ = Failed{"Stream cancelled"};
    wake();
    // A stream the producer already ended owes it no notice.
    if (producerEnded_) {
        return;
    }
    if (auto handler = std::exchange(cancelHandler_, nullptr)) {
        // The producer may let go of its last reference in the handler.
        const auto self = shared_from_this();
        handler();
    } else {
        cancelNoticePending_ = true;
    }
}

void EventStream::onCancel(std::function<void()> handler) {
    if (!cancelled_) {
        // When the producer has already ended, the handler is discarded, since no notice will ever
        // be owed.
        if (!producerEnded_) {
            cancelHandler_ = std::move(handler);
        }
        return;
    }
    if (std::exchange(cancelNoticePending_, false)) {
        handler();
    }
}

asio::awaitable<EventStream::Item> EventStream::next() {
    const auto self = shared_from_this();
    if (auto item = take()) {
        co_return std::move(*item);
    }
    if (!wakeUp_) {
        wakeUp_.emplace(co_await asio::this_coro::executor);
    }
    // This clears a set left by items already taken without waiting, which would otherwise end
    // this wait at once with nothing to take.
    wakeUp_->reset();
    (void)co_await wakeUp_->wait();
    if (auto item = take()) {
        co_return std::move(*item);
    }
    // Woken without an item: the wait itself was cancelled by the consumer's side.
    co_return Failed{"Wait cancelled"};
}

std::optional<EventStream::Item> EventStream::take() {
    if (nextItem_ < items_.size()) {
        auto item = std::move(items_[nextItem_++]);
        // Emptying the vector once the last pending item is read lets later items reuse its
        // capacity from index 0.
        if (nextItem_ == items_.size()) {
            items_.clear();
            nextItem_ = 0;
        }
        if (!std::holds_alternative<std::string>(item)) {
            // The terminal item is remembered, so each call after the end returns the same
            // Finished or Failed.
            terminal_ = item;
        }
        return item;
    }
    return terminal_;
}

void EventStream::wake() {
    if (wakeUp_) {
        wakeUp_->set();
    }
}

void EventStream::end(Item terminal) {
    producerEnded_ = true;
    cancelHandler_ = nullptr;
    // The terminal item goes behind any pending chunks, so the consumer reads those chunks first.
    items_.push_back(std::move(terminal));
    wake();
}

}  // namespace orvanta::platform::mcp
