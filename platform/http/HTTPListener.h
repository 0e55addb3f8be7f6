#pragma once
// A listening TCP socket that serves HTTP/1.1 on the event loop, and the roll
// of the connections it accepted.

#include <asio/any_io_executor.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Expected.h"
#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPServerSettings.h"

namespace orvanta::platform::http {

// Makes the handler of a new connection; the writer answers on it.
using HTTPHandlerFactory =
    std::function<std::shared_ptr<HTTPRequestHandler>(std::shared_ptr<HTTPResponseWriter>)>;

class HTTPListener {
public:
    virtual ~HTTPListener() = default;

    // Binds host:port (SO_REUSEADDR on, the settings' backlog) and starts
    // accepting on `loop`. `host` is an IP address: no name is looked up on
    // the loop. Port 0 picks a free port. A failure carries the socket call's
    // errno (EADDRINUSE when the port is taken). The read deadlines are
    // measured on `clock`. Call it, and everything below, on the loop.
    [[nodiscard]] static Expected<std::unique_ptr<HTTPListener>, std::error_code> bind(
        asio::any_io_executor loop, const std::string& host, std::uint16_t port, HTTPServerSettings settings,
        std::shared_ptr<Clock> clock, HTTPHandlerFactory makeHandler);

    [[nodiscard]] virtual std::uint16_t localPort() const = 0;
    // Stops accepting; the connections already accepted go on. Idempotent.
    virtual void close() = 0;
    // Closes every connection accepted so far (their handlers hear of it).
    virtual void closeConnections() = 0;
    [[nodiscard]] virtual std::size_t connectionCount() const = 0;
};

}  // namespace orvanta::platform::http
