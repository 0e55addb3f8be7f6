#pragma once
// An event loop with exactly one thread, which owns every socket it serves.

#include <asio/any_io_executor.hpp>
#include <asio/io_context.hpp>

#include <memory>
#include <thread>

namespace orvanta::platform::http {

class EventLoopGroup {
public:
    EventLoopGroup();  // starts the thread
    ~EventLoopGroup();  // shuts down if still running
    EventLoopGroup(const EventLoopGroup&) = delete;
    EventLoopGroup& operator=(const EventLoopGroup&) = delete;

    [[nodiscard]] asio::any_io_executor executor();
    [[nodiscard]] asio::io_context& context();

    // Closes every socket still open on the loop, lets pending handlers run,
    // stops the loop and joins its thread. Idempotent; must not be called
    // from the loop's own thread.
    void shutdownGracefully();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvanta::platform::http
