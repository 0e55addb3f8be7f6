#include "platform/TurnQueue.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

namespace orvanta::platform {

asio::awaitable<TurnQueue::Turn> TurnQueue::take() {
    if (!busy_) {
        busy_ = true;
        co_return Turn(this);
    }
    auto wake = std::make_shared<asio::steady_timer>(executor_, asio::steady_timer::time_point::max());
    waiting_.push_back(wake);
    std::error_code cancelled;  // the hand-over cancels the wait
    co_await wake->async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
    co_return Turn(this);  // busy_ stayed true: the turn was handed straight to us
}

void TurnQueue::handOver() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    const auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next->cancel();
}

}  // namespace orvanta::platform
