#pragma once
// "Wake me when this happens" on the event loop: coroutines wait until the
// event is set; setting wakes them all, and later waits return at once until
// the event is reset. A wait ends early, with false, when the awaiting
// operation is cancelled (asio per-operation cancellation). Loop thread only.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace orvanta::platform {

class LoopEvent {
public:
    explicit LoopEvent(asio::any_io_executor executor) : timer_(std::move(executor), Timer::time_point::max()) {}

    void set() {
        set_ = true;
        timer_.cancel();
    }
    void reset() { set_ = false; }
    [[nodiscard]] bool isSet() const { return set_; }

    // True once the event is set; false when cancelled first.
    asio::awaitable<bool> wait() {
        if (!set_) {
            // The timer never expires: set() cancels it to wake the waiters.
            (void)co_await timer_.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        }
        co_return set_;
    }

private:
    using Timer = asio::steady_timer;
    Timer timer_;
    bool set_ = false;
};

}  // namespace orvanta::platform
