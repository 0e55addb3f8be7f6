#pragma once
// A listening TCP socket that serves HTTP/1.1 on the event loop.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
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

// The handle of one listening socket. Its accept coroutine holds the socket
// and the set of live connections, each served by its own coroutine; what
// they share outlives the handle until the last of them has ended:
// destroying the handle stops accepting and closes every connection.
class HTTPListener {
public:
    // Binds host:port (SO_REUSEADDR on, the settings' backlog) and starts
    // accepting on `loop`. `host` is an IP address: no name is looked up on
    // the loop. Port 0 picks a free port. A failure carries the socket call's
    // errno (EADDRINUSE when the port is taken). The read deadlines are
    // measured on `clock`. Call it, and everything below, on the loop.
    [[nodiscard]] static Expected<std::unique_ptr<HTTPListener>, std::error_code> bind(
        asio::any_io_executor loop, const std::string& host, std::uint16_t port, HTTPServerSettings settings,
        std::shared_ptr<Clock> clock, HTTPHandlerFactory makeHandler);

    ~HTTPListener();
    HTTPListener(const HTTPListener&) = delete;
    HTTPListener& operator=(const HTTPListener&) = delete;

    [[nodiscard]] std::uint16_t localPort() const { return port_; }
    // Stops accepting; the connections already accepted go on. Idempotent.
    void close();
    // Closes every connection accepted so far at once (their handlers hear of it).
    void closeConnections();
    // Stops accepting, lets each connection finish the response in progress
    // and send its last bytes for at most `gracePeriod` (a peer that stopped
    // reading would hold it for ever), closes those left, and returns once
    // every connection has ended.
    asio::awaitable<void> shutdown(std::chrono::steady_clock::duration gracePeriod);
    [[nodiscard]] std::size_t connectionCount() const;

private:
    // What the accept coroutine holds while it runs.
    struct Accepting;

    HTTPListener(std::shared_ptr<Accepting> accepting, std::uint16_t port)
        : accepting_(std::move(accepting)), port_(port) {}
    static asio::awaitable<void> acceptConnections(std::shared_ptr<Accepting> accepting);
    static void startConnection(const std::shared_ptr<Accepting>& accepting, asio::ip::tcp::socket socket);

    std::shared_ptr<Accepting> accepting_;
    std::uint16_t port_;
};

}  // namespace orvanta::platform::http
