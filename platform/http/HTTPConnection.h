#pragma once
// One accepted connection: the llhttp codec between the socket and a handler.
//
// The connection reads requests one at a time (pipelining assistance): the
// parts of the next request reach the handler only after the previous
// response has ended. While a response is in progress it keeps reading, so a
// peer that goes away is noticed (onConnectionClosed) even while the handler
// is waiting for something else to write.

#include <asio/awaitable.hpp>
#include <asio/any_io_executor.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/http/HTTPMessage.h"

namespace orvanta::platform::http {

// Writes one response; called on the event loop. The parts written in one
// turn of the loop leave together at its end; a call completes once its
// bytes are queued, or waits while much is queued for a slow peer. A failed
// write (peer gone, connection closed, invalid header) fails that call or the
// next; later writes of the same response fail too, and the connection
// closes, since a broken response cannot be finished. Writing out of turn (no
// request waiting, a body before the head) gives operation_not_permitted. The
// writer stays safe to keep after its connection is gone: it then returns
// not_connected.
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
    // Ends the response; then the next request may be read, or the
    // connection closes when keep-alive does not hold.
    virtual asio::awaitable<std::error_code> writeEnd() = 0;
};

// Receives the parts of each request, on the connection's event loop. One
// handler per connection. The callbacks must not block; they start work
// elsewhere and answer through the writer.
class HTTPRequestHandler {
public:
    virtual ~HTTPRequestHandler() = default;
    virtual void onHead(HTTPRequestHead head) = 0;
    // The bytes are valid only during the call.
    virtual void onBody(std::string_view bytes) = 0;
    virtual void onEnd() = 0;
    // The connection is done: the peer closed it, reading or writing failed,
    // the server closes it (a refused request, no keep-alive) or the loop
    // shuts down. `cause` is the read or write error that ended it
    // (asio::error::eof when the peer closed it in order), or no error when
    // the server closed it itself. Called at most once; writes fail from then on.
    virtual void onConnectionClosed(std::error_code /*cause*/) {}
};

}  // namespace orvanta::platform::http
