#pragma once
// Fans values out to any number of subscribers on the event loop. Each
// subscriber gets an EventStream with an unbounded buffer, so broadcasting
// never waits; a replaying broadcaster first hands a new subscriber the
// latest value, once one has been broadcast. Every member of the broadcaster
// and of its streams is called on the loop.

#include <asio/experimental/as_tuple.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace orvanta {

template <class T>
class EventBroadcaster;

// One subscription. Ends when it is destroyed or when a wait for its next
// value is cancelled; the broadcaster then forgets it.
template <class T>
class EventStream {
public:
    EventStream(EventStream&&) noexcept = default;
    EventStream& operator=(EventStream&&) noexcept = default;
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    ~EventStream() { end(); }

    // The next value, or nothing once the stream has ended.
    asio::awaitable<std::optional<T>> next() {
        if (!subscription_) {
            co_return std::nullopt;
        }
        if (subscription_->buffer.empty()) {
            asio::steady_timer wakeUp(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
            subscription_->wakeUp = &wakeUp;
            co_await wakeUp.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
            if (subscription_) {
                subscription_->wakeUp = nullptr;
            }
        }
        if (!subscription_ || subscription_->buffer.empty()) {
            end();  // the wait was cancelled
            co_return std::nullopt;
        }
        T value = std::move(subscription_->buffer.front());
        subscription_->buffer.pop_front();
        co_return value;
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
    friend class EventBroadcaster<T>;

    struct Subscription {
        std::deque<T> buffer;
        asio::steady_timer* wakeUp = nullptr;  // set while next() waits
    };
    struct Subscribers {
        std::map<std::uint64_t, std::shared_ptr<Subscription>> continuations;
        std::optional<T> latest;
        std::uint64_t nextKey = 1;
    };

    EventStream(std::weak_ptr<Subscribers> owner, std::uint64_t key, std::shared_ptr<Subscription> subscription)
        : owner_(std::move(owner)), key_(key), subscription_(std::move(subscription)) {}

    void end() {
        if (auto owner = owner_.lock()) {
            owner->continuations.erase(key_);
        }
        owner_.reset();
        subscription_.reset();
    }

    std::weak_ptr<Subscribers> owner_;
    std::uint64_t key_ = 0;
    std::shared_ptr<Subscription> subscription_;
};

template <class T>
class EventBroadcaster {
public:
    explicit EventBroadcaster(bool replaysLatest) : replaysLatest_(replaysLatest) {}

    [[nodiscard]] EventStream<T> subscribe() {
        auto subscription = std::make_shared<typename Stream::Subscription>();
        if (replaysLatest_ && subscribers_->latest) {
            subscription->buffer.push_back(*subscribers_->latest);
        }
        const std::uint64_t key = subscribers_->nextKey++;
        subscribers_->continuations.emplace(key, subscription);
        return Stream(subscribers_, key, std::move(subscription));
    }

    void broadcast(const T& value) {
        subscribers_->latest = value;
        for (auto& [key, subscription] : subscribers_->continuations) {
            subscription->buffer.push_back(value);
            if (subscription->wakeUp != nullptr) {
                subscription->wakeUp->cancel();
            }
        }
    }

    [[nodiscard]] const std::optional<T>& latest() const { return subscribers_->latest; }
    [[nodiscard]] std::size_t subscriberCount() const { return subscribers_->continuations.size(); }

private:
    using Stream = EventStream<T>;

    std::shared_ptr<typename Stream::Subscribers> subscribers_ = std::make_shared<typename Stream::Subscribers>();
    bool replaysLatest_;
};

}  // namespace orvanta
