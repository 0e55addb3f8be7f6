#include "platform/TurnQueue.h"

namespace orvanta::platform {

asio::awaitable<TurnQueue::Turn> TurnQueue::take() {
    if (!busy_) {
        busy_ = true;
        co_return Turn(this);
    }
    auto handedOver = std::make_shared<LoopEvent>(executor_);
    waiting_.push_back(handedOver);
    (void)co_await handedOver->wait();
    co_return Turn(this);  // busy_ stayed true: the turn was handed straight to us
}

void TurnQueue::handOver() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    const auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next->set();
}

}  // namespace orvanta::platform
