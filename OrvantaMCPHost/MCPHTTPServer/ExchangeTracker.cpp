/*
 * Keeps a count of tickets in flight: enter() raises it, each ticket's destructor lowers it
 * through leave(), and a drain sets closed_ so that no further ticket is given out. The drain then
 * waits on a timer that either expires at its deadline or is cancelled by the last leave().
 */
#include "OrvantaMCPHost/MCPHTTPServer/ExchangeTracker.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

namespace orvanta {

// A moved-from ticket holds a null tracker, so only the ticket that last owned it lowers the
// count.
ExchangeTracker::Ticket::~Ticket() {
    if (tracker_) {
        tracker_->leave();
    }
}

std::shared_ptr<ExchangeTracker> ExchangeTracker::make(asio::any_io_executor loop) {
    return std::shared_ptr<ExchangeTracker>(new ExchangeTracker(std::move(loop)));
}

std::optional<ExchangeTracker::Ticket> ExchangeTracker::enter() {
    if (closed_) {
        return std::nullopt;
    }
    ++active_;
    return Ticket(shared_from_this());
}

void ExchangeTracker::leave() {
    --active_;
    if (active_ == 0 && closed_) {
        drained_.cancel();
    }
}

asio::awaitable<void> ExchangeTracker::closeAndDrain() {
    (void)co_await drainUntil(asio::steady_timer::time_point::max());
}

asio::awaitable<bool> ExchangeTracker::closeAndDrain(std::chrono::steady_clock::duration limit) {
    co_return co_await drainUntil(asio::steady_timer::clock_type::now() + limit);
}

asio::awaitable<bool> ExchangeTracker::drainUntil(asio::steady_timer::time_point deadline) {
    // Holds the tracker alive across the suspension, even if every other owner lets go while the
    // drain waits.
    const auto self = shared_from_this();
    closed_ = true;
    if (active_ == 0) {
        co_return true;
    }
    drained_.expires_at(deadline);
    std::error_code ignored;
    co_await drained_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    // Both expiry and cancellation end the wait, so the count is checked again to tell a finished
    // drain from a timed-out one.
    co_return active_ == 0;
}

}  // namespace orvanta
