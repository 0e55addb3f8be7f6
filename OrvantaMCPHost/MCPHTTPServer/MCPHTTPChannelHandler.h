#pragma once
// One per connection, on the event loop: gathers each HTTP request into a
// transport request, hands it to the endpoint and writes the answer back, a
// plain answer in one go or an event stream chunk by chunk. The connection
// awaits the answer before it reads the next request.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPMessage.h"
#include "platform/mcp/EventStream.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta {

class MCPHTTPServer;

class MCPHTTPChannelHandler final : public platform::http::HTTPRequestHandler {
public:
    struct PartialRequest {
        platform::http::HTTPRequestHead head;
        std::string body;
    };

    // The server owns the listener and so every connection and its handler:
    // a handler that kept the server alive would let an idle keep-alive
    // connection hold a server that was let go.
    explicit MCPHTTPChannelHandler(MCPHTTPServer& server) : server_(server) {}

    void onHead(platform::http::HTTPRequestHead head) override;
    void onBody(std::string_view bytes) override;
    void onEnd() override;
    // The request that ended goes to the server; its answer is written back.
    asio::awaitable<void> respond(platform::http::HTTPResponseWriter& writer) override;
    void onConnectionClosed(std::error_code cause) override;

    // Repeated header names (exactly the same spelling) are joined by ", ";
    // the body is always present; the path is the target without its query.
    [[nodiscard]] static platform::mcp::TransportRequest makeHTTPRequest(PartialRequest request);
    // Status by answer kind, the request's version, the answer's headers
    // (moved out of it) and the content length when one is given.
    [[nodiscard]] static platform::http::HTTPResponseHead makeResponseHead(
        platform::mcp::TransportAnswer answer, platform::http::HTTPVersion version,
        std::optional<std::string> contentLength);
    // 202 accepted; 200 ok, data and stream; the answer's own for an error.
    [[nodiscard]] static int statusCode(const platform::mcp::TransportAnswer& answer);

private:
    static asio::awaitable<void> writeResponse(platform::http::HTTPResponseWriter& writer,
                                               platform::mcp::TransportAnswer answer,
                                               platform::http::HTTPVersion version);
    asio::awaitable<void> writeStreamingResponse(platform::http::HTTPResponseWriter& writer,
                                                 platform::mcp::TransportAnswer answer,
                                                 platform::http::HTTPVersion version);

    // True when the connection is already gone; the stream is then cancelled.
    bool watchStream(const std::shared_ptr<platform::mcp::EventStream>& stream);
    // What a stream that failed is logged with: the peer's reason for
    // closing the connection when it did, rather than the cancellation that
    // closing caused.
    [[nodiscard]] std::string streamFailure(std::string failure) const;
    // The one place an exchange that threw is reported: logged, and the
    // answer its client gets.
    static platform::mcp::TransportAnswer reportFailedExchange(const std::exception_ptr& failure);

    MCPHTTPServer& server_;
    std::optional<PartialRequest> partialRequest_;
    std::optional<PartialRequest> endedRequest_;  // gathered, waiting for respond()
    std::shared_ptr<platform::mcp::EventStream> watchedStream_;  // being written
    bool connectionClosed_ = false;
    std::error_code closeCause_;  // empty when the server closed the connection
};

}  // namespace orvanta
