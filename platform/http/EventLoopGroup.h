#pragma once
// An event loop with exactly one thread, which owns every socket it serves.

#include <asio/any_io_executor.hpp>
#include <asio/io_context.hpp>

#include <memory>
#include <thread>

namespace orvanta::platform::http {

class EventLoopGate;

class EventLoopGroup {
public:
    EventLoopGroup();  // starts the thread
    ~EventLoopGroup();  // shuts down if still running
    EventLoopGroup(const EventLoopGroup&) = delete;
    EventLoopGroup& operator=(const EventLoopGroup&) = delete;

    [[nodiscard]] asio::any_io_executor executor();
    [[nodiscard]] asio::io_context& context();
    // Entry for other threads and the roll of listeners and connections; it
    // stays safe to use after the group is gone.
    [[nodiscard]] std::shared_ptr<EventLoopGate> gate() const;

    // Closes every socket still open on the loop, lets pending handlers run,
    // stops the loop and joins its thread. Idempotent and safe from any thread
    // but the loop's own (it would wait for itself). Work that other code puts
    // straight on the executor must end by itself, or the join waits for it.
    void shutdownGracefully();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvanta::platform::http
