#pragma once
// What a connection hands on and what it is answered through.
//
// The connection reads requests one at a time (pipelining assistance): the
// parts of a request go to the handler as they arrive, then the connection
// awaits the handler's respond() and reads nothing further of the next
// request until that has returned. While a response is being written it
// keeps watching the socket, so a peer that goes away is noticed
// (onConnectionClosed) even while the handler is waiting for something else.

#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/http/HTTPMessage.h"

namespace orvanta::platform::http {

// Writes one response; called on the event loop, only while respond() runs.
// The parts written in one turn of the loop leave together at its end; a call
// completes once its bytes are queued, or waits while much is queued for a
// slow peer. A failed write (peer gone, connection closed, invalid header)
// fails that call or the next; later writes of the same response fail too,
// and the connection closes, since a broken response cannot be finished.
// Writing out of turn (a body before the head) gives operation_not_permitted.
class HTTPResponseWriter {
public:
    virtual ~HTTPResponseWriter() = default;
    // Validates and writes the head with automatic framing: "Content-Length"
    // present drops "transfer-encoding"; absent gives chunked coding for an
    // HTTP/1.1 request and neither header for HTTP/1.0; a response that may
    // not carry a body loses both.
    virtual asio::awaitable<std::error_code> writeHead(HTTPResponseHead head) = 0;
    // One body part (one chunk in chunked coding).
    virtual asio::awaitable<std::error_code> writeBody(std::string bytes) = 0;
    // Ends the response; the connection goes on to the next request once
    // respond() returns, or closes when keep-alive does not hold.
    virtual asio::awaitable<std::error_code> writeEnd() = 0;
};

// Receives the parts of a request as they are decoded. The bytes of a body
// part are valid only during the call.
class HTTPRequestSink {
public:
    virtual ~HTTPRequestSink() = default;
    virtual void onHead(HTTPRequestHead head) = 0;
    virtual void onBody(std::string_view bytes) = 0;
    virtual void onEnd() = 0;
};

// One per connection, owned by it, on its event loop.
class HTTPRequestHandler : public HTTPRequestSink {
public:
    // Answers the request that just ended. A respond() that returns without
    // ending its response closes the connection after what it wrote.
    virtual asio::awaitable<void> respond(HTTPResponseWriter& writer) = 0;
    // The connection is done: the peer closed it, reading or writing failed,
    // the server closes it (a refused request, no keep-alive, a deadline, a
    // stop). `cause` is the read or write error that ended it
    // (asio::error::eof when the peer closed it in order, timed_out for a
    // deadline), or no error when the server closed it itself. Called at most
    // once; writes fail from then on.
    virtual void onConnectionClosed(std::error_code /*cause*/) {}
};

// Makes the handler of a new connection.
using HTTPHandlerFactory = std::function<std::unique_ptr<HTTPRequestHandler>()>;

}  // namespace orvanta::platform::http
