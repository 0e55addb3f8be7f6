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

namespace orvanta::platform::http {

struct HTTPServerSettings {
    int backlog = 256;
    std::size_t maxHeaderFieldBytes = 81920;  // one header line
    std::size_t maxHeaderTotalBytes = 81920;  // all header lines together
    std::size_t maxHeaderFields = 65534;
    // Larger bodies are refused with 413 and the connection is closed.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

// Makes the handler of a new connection; the writer answers on it.
using HTTPHandlerFactory =
    std::function<std::shared_ptr<HTTPRequestHandler>(std::shared_ptr<HTTPResponseWriter>)>;

class HTTPListener {
public:
    virtual ~HTTPListener() = default;

    // Binds host:port (SO_REUSEADDR on, the settings' backlog) on the group's
    // event loop and starts accepting. Port 0 picks a free port.
    [[nodiscard]] static Expected<std::shared_ptr<HTTPListener>, std::error_code> bind(
        EventLoopGroup& group, const std::string& host, std::uint16_t port,
        HTTPServerSettings settings, HTTPHandlerFactory makeHandler);

    [[nodiscard]] virtual std::uint16_t localPort() const = 0;
    // Stops accepting; open connections stay until the group shuts down.
    virtual void close() = 0;
};

}  // namespace orvanta::platform::http
