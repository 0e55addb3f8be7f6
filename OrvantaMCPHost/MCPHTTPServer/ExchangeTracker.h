#pragma once
// Counts the request tasks in flight on an endpoint, so that stopping can let
// them finish, and return only once none touches a connection any more.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace orvanta {

class ExchangeTracker : public std::enable_shared_from_this<ExchangeTracker> {
public:
    // Held by one task for as long as it may touch its connection.
    class Ticket {
    public:
        explicit Ticket(std::shared_ptr<ExchangeTracker> tracker) : tracker_(std::move(tracker)) {}
        Ticket(Ticket&& other) noexcept = default;
        Ticket& operator=(Ticket&& other) noexcept = default;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

    private:
        std::shared_ptr<ExchangeTracker> tracker_;
    };

    [[nodiscard]] static std::shared_ptr<ExchangeTracker> make(asio::any_io_executor loop);

    // A ticket, or nothing once the tracker is closed: the task must then
    // leave its connection alone.
    [[nodiscard]] std::optional<Ticket> enter();
    // Refuses new tasks and completes when the last ticket is gone.
    asio::awaitable<void> closeAndDrain();
    // The same, but gives up once `limit` has passed; true when the last
    // ticket is gone.
    [[nodiscard]] asio::awaitable<bool> closeAndDrain(std::chrono::steady_clock::duration limit);

    [[nodiscard]] std::size_t activeCount() const { return active_; }

private:
    explicit ExchangeTracker(asio::any_io_executor loop) : drained_(std::move(loop)) {}
    void leave();
    asio::awaitable<bool> drainUntil(asio::steady_timer::time_point deadline);

    std::size_t active_ = 0;
    bool closed_ = false;
    // Expires at the drain's deadline; the last task to leave cancels it.
    asio::steady_timer drained_;
};

}  // namespace orvanta
