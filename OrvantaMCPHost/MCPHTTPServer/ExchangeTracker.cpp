#include "OrvantaMCPHost/MCPHTTPServer/ExchangeTracker.h"

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace orvanta {

// A timer on the drainer's executor that expires at the drain's deadline, if
// ever; the last task to leave cancels it there.
struct ExchangeTracker::Waiter {
    Waiter(const asio::any_io_executor& executor, asio::steady_timer::time_point deadline)
        : timer(executor, deadline) {}
    asio::steady_timer timer;
};

ExchangeTracker::Ticket::~Ticket() {
    if (tracker_) {
        tracker_->leave();
    }
}

std::shared_ptr<ExchangeTracker> ExchangeTracker::make() {
    return std::shared_ptr<ExchangeTracker>(new ExchangeTracker());
}

std::optional<ExchangeTracker::Ticket> ExchangeTracker::enter() {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return std::nullopt;
        }
        ++active_;
    }
    return Ticket(shared_from_this());
}

void ExchangeTracker::leave() {
    std::shared_ptr<Waiter> waiter;
    {
        const std::lock_guard lock(mutex_);
        --active_;
        if (active_ == 0 && closed_) {
            waiter = std::move(waiter_);
        }
    }
    if (waiter) {
        const auto executor = waiter->timer.get_executor();
        asio::post(executor, [waiter] { waiter->timer.cancel(); });
    }
}

asio::awaitable<void> ExchangeTracker::closeAndDrain() {
    (void)co_await drainUntil(asio::steady_timer::time_point::max());
}

asio::awaitable<bool> ExchangeTracker::closeAndDrain(std::chrono::steady_clock::duration limit) {
    co_return co_await drainUntil(asio::steady_timer::clock_type::now() + limit);
}

asio::awaitable<bool> ExchangeTracker::drainUntil(asio::steady_timer::time_point deadline) {
    // The wait begins and the cancel runs on one strand, so the cancel
    // cannot slip in before the wait has begun.
    const asio::any_io_executor strand = asio::make_strand(co_await asio::this_coro::executor);
    // Named, not a temporary inside the co_await: g++ 12 destroys such
    // lambda temporaries twice.
    auto drain = [self = shared_from_this(), strand, deadline]() -> asio::awaitable<bool> {
        auto waiter = std::make_shared<Waiter>(strand, deadline);
        {
            const std::lock_guard lock(self->mutex_);
            self->closed_ = true;
            if (self->active_ == 0) {
                co_return true;
            }
            self->waiter_ = waiter;
        }
        std::error_code ignored;
        co_await waiter->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        // Asked again rather than read from the wait's outcome: the last task
        // may leave just as the deadline passes.
        const std::lock_guard lock(self->mutex_);
        if (self->waiter_ == waiter) {
            self->waiter_.reset();
        }
        co_return self->active_ == 0;
    };
    co_return co_await asio::co_spawn(strand, std::move(drain), asio::use_awaitable);
}

std::size_t ExchangeTracker::activeCount() const {
    const std::lock_guard lock(mutex_);
    return active_;
}

}  // namespace orvanta
