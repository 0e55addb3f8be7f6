#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPBinding.h"

#include "platform/http/HTTPServerSettings.h"

namespace orvanta {

Expected<std::unique_ptr<MCPHTTPBinding>, std::error_code> MCPHTTPBinding::bind(const asio::any_io_executor& loop,
                                                                                const std::string& host,
                                                                                std::uint16_t port,
                                                                                const platform::http::HTTPServerSettings& settings,
                                                                                std::shared_ptr<platform::Clock> clock,
                                                                                HandlerFactory makeHandler) {
    auto exchanges = ExchangeTracker::make(loop);
    auto listener = platform::http::HTTPListener::bind(
        loop, host, port, settings, std::move(clock),
        [exchanges, makeHandler = std::move(makeHandler)](std::shared_ptr<platform::http::HTTPResponseWriter> writer) {
            return makeHandler(std::move(writer), exchanges);
        });
    if (!listener) {
        return unexpected(listener.error());
    }
    return std::make_unique<MCPHTTPBinding>(std::move(listener).value(), std::move(exchanges));
}

asio::awaitable<void> MCPHTTPBinding::close(std::chrono::steady_clock::duration gracePeriod) {
    listener_->close();
    (void)co_await exchanges_->closeAndDrain(gracePeriod);
    listener_->closeConnections();
    co_await exchanges_->closeAndDrain();
}

}  // namespace orvanta
