#pragma once
// Operations that must not overlap take turns, first come first served.
// Everything runs on one event loop, so waiting is a LoopEvent, not a
// lock: a waiting operation holds no thread, and the loop stays free for
// everything else (reads of the state above all).

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <deque>
#include <memory>
#include <utility>

#include "platform/LoopEvent.h"

namespace orvanta::platform {

class TurnQueue {
public:
    // Held while it is one's turn; the next waiter goes on when it ends.
    class Turn {
    public:
        explicit Turn(TurnQueue* queue) : queue_(queue) {}
        Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn() {
            if (queue_ != nullptr) {
                queue_->handOver();
            }
        }

    private:
        TurnQueue* queue_;
    };

    explicit TurnQueue(asio::any_io_executor executor) : executor_(std::move(executor)) {}

    // Resumes when every earlier taker's turn has ended. Must not be
    // cancelled while it waits (nothing here does that).
    asio::awaitable<Turn> take();

    [[nodiscard]] bool isBusy() const { return busy_; }

private:
    void handOver();

    asio::any_io_executor executor_;
    bool busy_ = false;
    std::deque<std::shared_ptr<LoopEvent>> waiting_;
};

}  // namespace orvanta::platform
