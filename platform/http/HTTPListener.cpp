#include "platform/http/HTTPListener.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <future>
#include <utility>

#include "platform/http/EventLoopGate.h"
#include "platform/http/HTTPServerConnection.h"

namespace orvanta::platform::http {

namespace {

// The listening socket. It lives on the loop (held by the gate's roll and its
// accept loop), so it never outlives the loop whatever the caller keeps.
class TCPAcceptor final : public EventLoopMember, public std::enable_shared_from_this<TCPAcceptor> {
public:
    TCPAcceptor(std::shared_ptr<EventLoopGate> gate, asio::ip::tcp::acceptor acceptor, HTTPServerSettings settings,
                HTTPHandlerFactory makeHandler)
        : gate_(std::move(gate)),
          acceptor_(std::move(acceptor)),
          retry_(acceptor_.get_executor()),
          settings_(settings),
          makeHandler_(std::move(makeHandler)) {}

    void closeOnLoop() override {
        std::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
        gate_->leave(this);
    }

    asio::awaitable<void> acceptLoop() {
        auto self = shared_from_this();
        while (acceptor_.is_open()) {
            std::error_code error;
            auto socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (!acceptor_.is_open()) {
                co_return;
            }
            if (error) {
                if (!isTransient(error)) {
                    // Out of descriptors or memory: wait a little rather than spin or give up.
                    retry_.expires_after(std::chrono::milliseconds(100));
                    co_await retry_.async_wait(asio::redirect_error(asio::use_awaitable, error));
                }
                continue;
            }
            std::error_code ignored;
            socket.set_option(asio::socket_base::reuse_address(true), ignored);
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // each flushed part goes out at once
            try {
                HTTPServerConnection::start(gate_, std::move(socket), settings_, makeHandler_);
            } catch (...) {
                // A throwing handler factory loses that connection, not the listener.
            }
        }
    }

private:
    // Failures of one incoming connection, not of the listening socket.
    static bool isTransient(std::error_code error) {
        return error == asio::error::connection_aborted || error == asio::error::connection_reset ||
               error == asio::error::interrupted || error == asio::error::try_again ||
               error == std::errc::protocol_error;
    }

    std::shared_ptr<EventLoopGate> gate_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    HTTPServerSettings settings_;
    HTTPHandlerFactory makeHandler_;
};

// What the caller holds: safe to keep and call from any thread, also after
// the group is gone.
class ListenerHandle final : public HTTPListener {
public:
    ListenerHandle(std::shared_ptr<EventLoopGate> gate, std::weak_ptr<TCPAcceptor> acceptor, std::uint16_t port)
        : gate_(std::move(gate)), acceptor_(std::move(acceptor)), port_(port) {}

    [[nodiscard]] std::uint16_t localPort() const override { return port_; }

    void close() override {
        if (gate_->runningInLoop()) {
            closeOnLoop(acceptor_);
            return;
        }
        std::promise<void> closed;
        auto done = closed.get_future();
        if (gate_->post([acceptor = acceptor_, &closed] {
                closeOnLoop(acceptor);
                closed.set_value();
            })) {
            done.wait();
        }
        // Refused: the loop is shutting down, and that closes it.
    }

private:
    static void closeOnLoop(const std::weak_ptr<TCPAcceptor>& weak) {
        if (auto acceptor = weak.lock()) {
            acceptor->closeOnLoop();
        }
    }

    std::shared_ptr<EventLoopGate> gate_;
    std::weak_ptr<TCPAcceptor> acceptor_;
    std::uint16_t port_;
};

Expected<asio::ip::tcp::endpoint, std::error_code> resolve(const EventLoopGate& gate, const std::string& host,
                                                         std::uint16_t port) {
    std::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (!error) {
        return asio::ip::tcp::endpoint(address, port);
    }
    asio::ip::tcp::resolver resolver(gate.executor());
    const auto results = resolver.resolve(host, std::to_string(port), asio::ip::resolver_base::passive, error);
    if (error) {
        return unexpected(error);
    }
    if (results.empty()) {
        return unexpected(std::make_error_code(std::errc::address_not_available));
    }
    return results.begin()->endpoint();
}

}  // namespace

Expected<std::shared_ptr<HTTPListener>, std::error_code> HTTPListener::bind(
    EventLoopGroup& group, const std::string& host, std::uint16_t port, HTTPServerSettings settings,
    HTTPHandlerFactory makeHandler) {
    const auto gate = group.gate();
    const auto endpoint = resolve(*gate, host, port);
    if (!endpoint) {
        return unexpected(endpoint.error());
    }
    // The socket calls report errno values: a taken port comes back as EADDRINUSE.
    std::error_code error;
    asio::ip::tcp::acceptor socket(gate->executor());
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

    auto acceptor = std::make_shared<TCPAcceptor>(gate, std::move(socket), settings, std::move(makeHandler));
    const auto shuttingDown = std::make_error_code(std::errc::operation_canceled);
    if (!gate->enroll(acceptor)) {
        acceptor->closeOnLoop();  // never started, so safe off the loop
        return unexpected(shuttingDown);
    }
    if (!gate->post([acceptor, loop = gate->executor()] { asio::co_spawn(loop, acceptor->acceptLoop(), asio::detached); })) {
        return unexpected(shuttingDown);  // enrolled: the shutdown closes it
    }
    return std::shared_ptr<HTTPListener>(std::make_shared<ListenerHandle>(gate, acceptor, local.port()));
}

}  // namespace orvanta::platform::http
