/*
 * Wraps the platform HTTP listener as one bind of the endpoint: bind builds the listener and close
 * hands the grace period to the listener's shutdown and waits for it.
 */
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPBinding.h"

#include "platform/http/HTTPServerSettings.h"

namespace orvanta {

Expected<std::unique_ptr<MCPHTTPBinding>, std::error_code> MCPHTTPBinding::bind(
    const asio::any_io_executor& loop, const std::string& host, std::uint16_t port,
    const platform::http::HTTPServerSettings& settings, std::shared_ptr<platform::Clock> clock,
    platform::http::HTTPHandlerFactory makeHandler) {
    auto listener = platform::http::HTTPListener::bind(loop, host, port, settings, std::move(clock), std::move(makeHandler));
    if (!listener) {
        // The listener's error code is passed on unchanged, and no binding is made.
        return unexpected(listener.error());
    }
    return std::make_unique<MCPHTTPBinding>(std::move(listener).value());
}

asio::awaitable<void> MCPHTTPBinding::close(std::chrono::steady_clock::duration gracePeriod) {
    co_await listener_->shutdown(gracePeriod);
}

}  // namespace orvanta
