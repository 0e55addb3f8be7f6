#pragma once
// One bind of the endpoint: the listener, the connections it accepted and the
// request tasks running on them, and the order in which they are let go.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "OrvantaMCPHost/MCPHTTPServer/ExchangeTracker.h"
#include "platform/Expected.h"
#include "platform/http/HTTPListener.h"

namespace orvanta {

class MCPHTTPBinding {
public:
    // Makes the handler of one connection; its request tasks hold tickets of `exchanges`.
    using HandlerFactory = std::function<std::shared_ptr<platform::http::HTTPRequestHandler>(
        std::shared_ptr<platform::http::HTTPResponseWriter> writer, std::shared_ptr<ExchangeTracker> exchanges)>;

    // Binds host:port on the loop (port 0 picks one); the socket call's error
    // when it cannot. The connections' read deadlines run on `clock`.
    [[nodiscard]] static Expected<std::unique_ptr<MCPHTTPBinding>, std::error_code> bind(
        const asio::any_io_executor& loop, const std::string& host, std::uint16_t port,
        const platform::http::HTTPServerSettings& settings, std::shared_ptr<platform::Clock> clock,
        HandlerFactory makeHandler);

    [[nodiscard]] std::uint16_t port() const { return listener_->localPort(); }

    // Stops accepting, lets the answers under way finish for at most
    // `gracePeriod` (a peer that stopped reading would hold its task for
    // ever), then closes every connection, which fails the writes still
    // pending, and returns once no request task is left.
    asio::awaitable<void> close(std::chrono::steady_clock::duration gracePeriod);

    MCPHTTPBinding(std::unique_ptr<platform::http::HTTPListener> listener, std::shared_ptr<ExchangeTracker> exchanges)
        : listener_(std::move(listener)), exchanges_(std::move(exchanges)) {}

private:
    std::unique_ptr<platform::http::HTTPListener> listener_;
    std::shared_ptr<ExchangeTracker> exchanges_;
};

}  // namespace orvanta
