#pragma once
// Fans values out to any number of subscribers on the event loop. Each
// subscriber gets an EventStream with an unbounded buffer, so broadcasting
// never waits; a replaying broadcaster first hands a new subscriber the
// latest value, once one has been broadcast. Every member of the broadcaster
// and of its streams is called on the loop.

#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/LoopEvent.h"

namespace orvanta {

// One subscription. Ends when it is destroyed or when a wait for its next
// value is cancelled; the broadcaster then forgets it.
template <class T>
class EventStream {
public:
    struct Subscription {
        std::deque<T> buffer;
        platform::LoopEvent* arrived = nullptr;  // set while next() waits
    };

    explicit EventStream(std::shared_ptr<Subscription> subscription) : subscription_(std::move(subscription)) {}

    // The next value, or nothing once the stream has ended.
    asio::awaitable<std::optional<T>> next() {
        if (subscription_ && subscription_->buffer.empty()) {
            platform::LoopEvent arrived(co_await asio::this_coro::executor);
            subscription_->arrived = &arrived;
            const bool woken = co_await arrived.wait();
            subscription_->arrived = nullptr;
            if (!woken) {
                subscription_.reset();  // the wait was cancelled
            }
        }
        co_return poll();
    }

    // A value already buffered, without waiting.
    std::optional<T> poll() {
        if (!subscription_ || subscription_->buffer.empty()) {
            return std::nullopt;
        }
        T value = std::move(subscription_->buffer.front());
        subscription_->buffer.pop_front();
        return value;
    }

private:
    std::shared_ptr<Subscription> subscription_;
};

template <class T>
class EventBroadcaster {
public:
    explicit EventBroadcaster(bool replaysLatest) : replaysLatest_(replaysLatest) {}

    [[nodiscard]] EventStream<T> subscribe() {
        auto subscription = std::make_shared<typename EventStream<T>::Subscription>();
        if (replaysLatest_ && latest_) {
            subscription->buffer.push_back(*latest_);
        }
        continuations_.push_back(subscription);
        return EventStream<T>(std::move(subscription));
    }

    void broadcast(const T& value) {
        latest_ = value;
        std::erase_if(continuations_, [](const auto& subscription) { return subscription.expired(); });
        for (const auto& weak : continuations_) {
            const auto subscription = weak.lock();
            subscription->buffer.push_back(value);
            if (subscription->arrived != nullptr) {
                subscription->arrived->set();
            }
        }
    }

    [[nodiscard]] const std::optional<T>& latest() const { return latest_; }
    [[nodiscard]] std::size_t subscriberCount() const {
        return static_cast<std::size_t>(std::count_if(continuations_.begin(), continuations_.end(),
                                                      [](const auto& weak) { return !weak.expired(); }));
    }

private:
    std::vector<std::weak_ptr<typename EventStream<T>::Subscription>> continuations_;
    std::optional<T> latest_;
    bool replaysLatest_;
};

}  // namespace orvanta
