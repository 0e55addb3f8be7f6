#pragma once
// One per connection, on the event loop: gathers each HTTP request into a
// transport request, hands it to the endpoint in a task of its own and writes
// the answer back, a plain answer in one go or an event stream chunk by chunk.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "OrvantaMCPHost/MCPHTTPServer/ExchangeTracker.h"
#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPMessage.h"
#include "platform/mcp/EventStream.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta {

class MCPHTTPServer;

class MCPHTTPChannelHandler final : public platform::http::HTTPRequestHandler,
                                    public std::enable_shared_from_this<MCPHTTPChannelHandler> {
public:
    struct PartialRequest {
        platform::http::HTTPRequestHead head;
        std::string body;
    };

    // `exchanges` counts this bind's request tasks.
    [[nodiscard]] static std::shared_ptr<MCPHTTPChannelHandler> make(
        std::shared_ptr<MCPHTTPServer> server, std::shared_ptr<ExchangeTracker> exchanges,
        std::shared_ptr<platform::http::HTTPResponseWriter> writer);

    void onHead(platform::http::HTTPRequestHead head) override;
    void onBody(std::string_view bytes) override;
    void onEnd() override;
    void onConnectionClosed(std::error_code cause) override;

    // Repeated header names (exactly the same spelling) are joined by ", ";
    // the body is always present; the path is the target without its query.
    [[nodiscard]] static platform::mcp::TransportRequest makeHTTPRequest(PartialRequest request);
    // Status by answer kind, the request's version, the answer's headers and
    // the content length when one is given.
    [[nodiscard]] static platform::http::HTTPResponseHead makeResponseHead(
        const platform::mcp::TransportAnswer& answer, platform::http::HTTPVersion version,
        std::optional<std::string> contentLength);
    // 202 accepted; 200 ok, data and stream; the answer's own for an error.
    [[nodiscard]] static int statusCode(const platform::mcp::TransportAnswer& answer);

private:
    MCPHTTPChannelHandler(std::shared_ptr<MCPHTTPServer> server, std::shared_ptr<ExchangeTracker> exchanges,
                          std::shared_ptr<platform::http::HTTPResponseWriter> writer);

    static asio::awaitable<void> exchange(std::shared_ptr<MCPHTTPChannelHandler> self,
                                          platform::mcp::TransportRequest request,
                                          platform::http::HTTPVersion version);
    asio::awaitable<void> writeResponse(const platform::mcp::TransportAnswer& answer,
                                        platform::http::HTTPVersion version);
    asio::awaitable<void> writeStreamingResponse(const platform::mcp::TransportAnswer& answer,
                                                 platform::http::HTTPVersion version);

    // True when the connection is already gone; the stream is then cancelled.
    bool watchStream(const std::shared_ptr<platform::mcp::EventStream>& stream);
    void unwatchStream();
    // What a stream that failed is logged with: the peer's reason for
    // closing the connection when it did, rather than the cancellation that
    // closing caused.
    [[nodiscard]] std::string streamFailure(std::string failure) const;
    // The one place an exchange that threw is reported: logged, and the
    // answer its client gets when nothing was written yet.
    static platform::mcp::TransportAnswer reportFailedExchange(const std::exception_ptr& failure);

    const std::shared_ptr<MCPHTTPServer> server_;
    const std::shared_ptr<ExchangeTracker> exchanges_;
    const std::shared_ptr<platform::http::HTTPResponseWriter> writer_;

    std::optional<PartialRequest> partialRequest_;
    std::shared_ptr<platform::mcp::EventStream> watchedStream_;  // being written
    bool connectionClosed_ = false;
    std::error_code closeCause_;  // empty when the server closed the connection
};

}  // namespace orvanta
