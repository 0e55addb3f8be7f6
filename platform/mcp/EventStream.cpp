#include "platform/mcp/EventStream.h"

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace orvanta::platform::mcp {

// A timer on the consumer's executor that never expires by itself: the producer
// cancels it to wake the consumer, whose coroutine then resumes on its own
// executor. Every touch of the timer happens under the stream's mutex, so the
// producer may run on any thread.
struct EventStream::Waiter {
    explicit Waiter(const asio::any_io_executor& executor)
        : timer(executor, asio::steady_timer::time_point::max()) {}
    asio::steady_timer timer;
    bool woken = false;
};

std::shared_ptr<EventStream> EventStream::make() { return std::shared_ptr<EventStream>(new EventStream()); }

void EventStream::yield(std::string chunk) {
    std::lock_guard lock(mutex_);
    if (producerEnded_ || cancelled_) {
        return;
    }
    items_.emplace_back(std::move(chunk));
    wakeLocked();
}

void EventStream::finish() {
    std::function<void()> released;
    {
        std::lock_guard lock(mutex_);
        if (producerEnded_ || cancelled_) {
            return;
        }
        endLocked(Finished{});
        released = std::move(cancelHandler_);
    }
}

void EventStream::fail(std::string reason) {
    std::function<void()> released;
    {
        std::lock_guard lock(mutex_);
        if (producerEnded_ || cancelled_) {
            return;
        }
        endLocked(Failed{std::move(reason)});
        released = std::move(cancelHandler_);
    }
}

void EventStream::cancel() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        items_.clear();
        terminal_ = Failed{"Stream cancelled"};
        // A stream the producer already ended owes it no notice.
        if (!producerEnded_) {
            handler = std::move(cancelHandler_);
            cancelNoticePending_ = !handler;
        }
        wakeLocked();
    }
    if (handler) {
        handler();
    }
}

void EventStream::onCancel(std::function<void()> handler) {
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            if (!producerEnded_) {
                cancelHandler_ = std::move(handler);
            }
            return;
        }
        if (!cancelNoticePending_) {
            return;
        }
        cancelNoticePending_ = false;
    }
    handler();
}

asio::awaitable<EventStream::Item> EventStream::next() {
    const auto self = shared_from_this();
    {
        std::lock_guard lock(mutex_);
        if (auto item = takeLocked()) {
            co_return std::move(*item);
        }
    }
    const auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
    {
        std::lock_guard lock(mutex_);
        if (auto item = takeLocked()) {
            co_return std::move(*item);
        }
        waiter_ = waiter;
    }
    // Arms the timer under the mutex, or lets it complete at once when the
    // producer came first. Named, not a temporary inside the co_await: g++ 12
    // destroys such temporaries twice.
    auto arm = [this, waiter](auto handler) {
        std::lock_guard lock(mutex_);
        if (waiter->woken) {
            waiter->timer.expires_at(asio::steady_timer::time_point::min());
        }
        waiter->timer.async_wait(std::move(handler));
    };
    asio::error_code ignored;
    auto token = asio::redirect_error(asio::use_awaitable, ignored);
    co_await asio::async_initiate<decltype(token), void(asio::error_code)>(std::move(arm), token);
    std::lock_guard lock(mutex_);
    waiter_.reset();
    if (auto item = takeLocked()) {
        co_return std::move(*item);
    }
    // Woken without an item: the wait itself was cancelled by the consumer's side.
    co_return Failed{"Wait cancelled"};
}

std::optional<EventStream::Item> EventStream::takeLocked() {
    if (!items_.empty()) {
        auto item = std::move(items_.front());
        items_.pop_front();
        if (!std::holds_alternative<std::string>(item)) {
            terminal_ = item;
        }
        return item;
    }
    return terminal_;
}

void EventStream::wakeLocked() {
    if (const auto waiter = waiter_.lock()) {
        waiter->woken = true;
        waiter->timer.cancel();
    }
}

void EventStream::endLocked(Item terminal) {
    producerEnded_ = true;
    items_.push_back(std::move(terminal));
    wakeLocked();
}

}  // namespace orvanta::platform::mcp
