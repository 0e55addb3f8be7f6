#pragma once
// One bind of the endpoint: the listener and the connections it accepted,
// each answering its requests, and the order in which they are let go.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Expected.h"
#include "platform/http/HTTPListener.h"

namespace orvanta {

class MCPHTTPBinding {
public:
    // Binds host:port on the loop (port 0 picks one); the socket call's error
    // when it cannot. The connections' read deadlines run on `clock`.
    [[nodiscard]] static Expected<std::unique_ptr<MCPHTTPBinding>, std::error_code> bind(
        const asio::any_io_executor& loop, const std::string& host, std::uint16_t port,
        const platform::http::HTTPServerSettings& settings, std::shared_ptr<platform::Clock> clock,
        platform::http::HTTPHandlerFactory makeHandler);

    [[nodiscard]] std::uint16_t port() const { return listener_->localPort(); }

    // Stops accepting, lets the answers under way finish for at most
    // `gracePeriod`, then closes every connection, which fails the writes
    // still pending, and returns once every connection (and so every request
    // it was answering) has ended.
    asio::awaitable<void> close(std::chrono::steady_clock::duration gracePeriod);

    explicit MCPHTTPBinding(std::unique_ptr<platform::http::HTTPListener> listener) : listener_(std::move(listener)) {}

private:
    std::unique_ptr<platform::http::HTTPListener> listener_;
};

}  // namespace orvanta
