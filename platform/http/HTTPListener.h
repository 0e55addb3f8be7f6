#pragma once
// A listening TCP socket that serves HTTP/1.1 on one event loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Expected.h"
#include "platform/http/EventLoopGroup.h"
#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPServerSettings.h"

namespace orvanta::platform::http {

// Makes the handler of a new connection; the writer answers on it.
using HTTPHandlerFactory =
    std::function<std::shared_ptr<HTTPRequestHandler>(std::shared_ptr<HTTPResponseWriter>)>;

class HTTPListener {
public:
    virtual ~HTTPListener() = default;

    // Binds host:port (SO_REUSEADDR on, the settings' backlog) on the group's
    // event loop and starts accepting. Port 0 picks a free port. A failure
    // carries the socket call's errno (EADDRINUSE when the port is taken).
    // The listener and its connections live on the loop until closed.
    [[nodiscard]] static Expected<std::shared_ptr<HTTPListener>, std::error_code> bind(
        EventLoopGroup& group, const std::string& host, std::uint16_t port,
        HTTPServerSettings settings, HTTPHandlerFactory makeHandler);

    [[nodiscard]] virtual std::uint16_t localPort() const = 0;
    // Stops accepting and returns once the socket is closed; open connections
    // stay until the group shuts down. Any thread; idempotent.
    virtual void close() = 0;
};

}  // namespace orvanta::platform::http
