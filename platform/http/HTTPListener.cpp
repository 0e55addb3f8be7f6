#include "platform/http/HTTPListener.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <utility>

#include "platform/http/HTTPServerConnection.h"
#include "platform/http/HTTPServerLog.h"

namespace orvanta::platform::http {

namespace {

// The listening socket and its accept loop, which holds it for as long as it runs.
class TCPAcceptor final : public std::enable_shared_from_this<TCPAcceptor> {
public:
    TCPAcceptor(asio::ip::tcp::acceptor acceptor, HTTPServerSettings settings, std::shared_ptr<Clock> clock,
                HTTPHandlerFactory makeHandler)
        : acceptor_(std::move(acceptor)),
          retry_(acceptor_.get_executor()),
          settings_(settings),
          clock_(std::move(clock)),
          makeHandler_(std::move(makeHandler)) {}

    void close() {
        std::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
    }

    [[nodiscard]] ConnectionRoll& connections() { return *connections_; }

    // Static, taking its holder: the loop may begin after the caller let go.
    static asio::awaitable<void> acceptLoop(std::shared_ptr<TCPAcceptor> self) {
        co_await self->acceptConnections();
    }

private:
    asio::awaitable<void> acceptConnections() {
        while (acceptor_.is_open()) {
            std::error_code error;
            auto socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (!acceptor_.is_open()) {
                co_return;
            }
            if (error) {
                if (!isTransient(error)) {
                    log_.acceptFailed(error);
                    // Out of descriptors or memory: wait a little rather than spin or give up.
                    retry_.expires_after(std::chrono::milliseconds(100));
                    co_await retry_.async_wait(asio::redirect_error(asio::use_awaitable, error));
                }
                continue;
            }
            std::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // each flushed part goes out at once
            try {
                HTTPServerConnection::start(connections_, std::move(socket), settings_, clock_, makeHandler_);
            } catch (...) {
                // A throwing handler factory loses that connection, not the listener.
                HTTPServerLog::connectionFailed("making its handler", std::current_exception());
            }
        }
    }

    // Failures of one incoming connection, not of the listening socket.
    static bool isTransient(std::error_code error) {
        return error == asio::error::connection_aborted || error == asio::error::connection_reset ||
               error == asio::error::interrupted || error == asio::error::try_again ||
               error == std::errc::protocol_error;
    }

    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    HTTPServerSettings settings_;
    std::shared_ptr<Clock> clock_;
    HTTPHandlerFactory makeHandler_;
    HTTPServerLog log_;
    std::shared_ptr<ConnectionRoll> connections_ = std::make_shared<ConnectionRoll>();
};

class TCPListener final : public HTTPListener {
public:
    TCPListener(std::shared_ptr<TCPAcceptor> acceptor, std::uint16_t port)
        : acceptor_(std::move(acceptor)), port_(port) {}
    ~TCPListener() override {
        close();
        closeConnections();
    }

    [[nodiscard]] std::uint16_t localPort() const override { return port_; }
    void close() override { acceptor_->close(); }
    void closeConnections() override {
        acceptor_->connections().closeAll();
    }
    [[nodiscard]] std::size_t connectionCount() const override { return acceptor_->connections().size(); }

private:
    std::shared_ptr<TCPAcceptor> acceptor_;
    std::uint16_t port_;
};

// An address only: a host-name lookup blocks, and the loop must not. The
// endpoint's host is always an address ("127.0.0.1"); "localhost" is the one
// name taken, as the loopback address it always stands for.
Expected<asio::ip::tcp::endpoint, std::error_code> endpointOf(const std::string& host, std::uint16_t port) {
    if (host == "localhost") {
        return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port);
    }
    std::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (error) {
        return unexpected(std::make_error_code(std::errc::address_not_available));
    }
    return asio::ip::tcp::endpoint(address, port);
}

}  // namespace

Expected<std::unique_ptr<HTTPListener>, std::error_code> HTTPListener::bind(
    asio::any_io_executor loop, const std::string& host, std::uint16_t port, HTTPServerSettings settings,
    std::shared_ptr<Clock> clock, HTTPHandlerFactory makeHandler) {
    const auto endpoint = endpointOf(host, port);
    if (!endpoint) {
        return unexpected(endpoint.error());
    }
    // The socket calls report errno values: a taken port comes back as EADDRINUSE.
    std::error_code error;
    asio::ip::tcp::acceptor socket(loop);
    socket.open(endpoint->protocol(), error);
    if (!error) {
        socket.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        socket.bind(*endpoint, error);
    }
    if (!error) {
        socket.listen(settings.backlog, error);
    }
    const auto local = error ? asio::ip::tcp::endpoint{} : socket.local_endpoint(error);
    if (error) {
        return unexpected(error);
    }
    auto acceptor = std::make_shared<TCPAcceptor>(std::move(socket), settings, std::move(clock), std::move(makeHandler));
    asio::co_spawn(loop, TCPAcceptor::acceptLoop(acceptor), asio::detached);
    return std::unique_ptr<HTTPListener>(std::make_unique<TCPListener>(std::move(acceptor), local.port()));
}

}  // namespace orvanta::platform::http
