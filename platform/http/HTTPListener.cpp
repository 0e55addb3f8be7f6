/*
 * Binds a TCP acceptor and runs an accept coroutine that puts each accepted socket into a list of
 * connections, each served by its own detached coroutine that erases its entry when it ends.
 * Everything they share sits in one Accepting object held by shared_ptr from the handle and from
 * every coroutine, so it lasts until the last of them ends. An event is set whenever the list is
 * empty, which shutdown waits on; closing the acceptor and cancelling the retry timer ends the
 * accept loop.
 */
#include "platform/http/HTTPListener.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>

#include <chrono>
#include <list>
#include <utility>

#include "platform/LoopEvent.h"
#include "platform/MemoryTrim.h"

#include "platform/http/HTTPServerConnection.h"
#include "platform/http/HTTPServerLog.h"

namespace orvanta::platform::http {

namespace {

// Failures of one incoming connection, not of the listening socket.
bool isTransient(std::error_code error) {
    return error == asio::error::connection_aborted || error == asio::error::connection_reset ||
           error == asio::error::interrupted || error == asio::error::try_again ||
           error == std::errc::protocol_error;
}

// An address only: a host-name lookup blocks, and the loop must not. The
// endpoint's host is always an address ("127.0.0.1"); "localhost" is the one
// name taken, as the loopback address it always stands for.
Expected<asio::ip::tcp::endpoint, std::error_code> endpointOf(const std::string& host, std::uint16_t port) {
    // Any other name fails make_address and is reported as address_not_available rather than being
    // resolved.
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

struct HTTPListener::Accepting {
    Accepting(asio::ip::tcp::acceptor socket, HTTPServerSettings settings, std::shared_ptr<Clock> clock,
              HTTPHandlerFactory makeHandler)
        : acceptor_(std::move(socket)),
          retry_(acceptor_.get_executor()),
          settings_(settings),
          clock_(std::move(clock)),
          makeHandler_(std::move(makeHandler)),
          noConnections_(acceptor_.get_executor()) {
        // Set from the start because no connection exists yet, so a shutdown before any accept
        // waits for nothing.
        noConnections_.set();
    }

    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    HTTPServerSettings settings_;
    std::shared_ptr<Clock> clock_;
    HTTPHandlerFactory makeHandler_;
    HTTPServerLog log_;
    // The live connections; each leaves when its coroutine ends.
    std::list<HTTPServerConnection> connections_;
    // Set while connections_ is empty: reset when one is added, set again when the last one
    // leaves.
    LoopEvent noConnections_;
};

asio::awaitable<void> HTTPListener::acceptConnections(std::shared_ptr<Accepting> accepting) {
    auto& self = *accepting;
    while (self.acceptor_.is_open()) {
        std::error_code error;
        auto socket = co_await self.acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
        // close() makes the pending accept complete with an error; finding the acceptor closed
        // ends the loop without logging that error.
        if (!self.acceptor_.is_open()) {
            co_return;
        }
        if (error) {
            if (!isTransient(error)) {
                self.log_.acceptFailed(error);
                // Out of descriptors or memory: wait a little rather than spin or give up.
                self.retry_.expires_after(std::chrono::milliseconds(100));
                // close() cancels this timer, so the wait ends early and the while condition then
                // stops the loop.
                co_await self.retry_.async_wait(asio::redirect_error(asio::use_awaitable, error));
            }
            continue;
        }
        std::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // each flushed part goes out at once
        startConnection(accepting, std::move(socket));
    }
}

void HTTPListener::startConnection(const std::shared_ptr<Accepting>& accepting, asio::ip::tcp::socket socket) {
    auto& self = *accepting;
    std::list<HTTPServerConnection>::iterator connection;
    try {
        // std::list keeps this iterator valid while other connections are erased, which the
        // serving coroutine relies on until it erases its own entry.
        connection = self.connections_.emplace(self.connections_.end(), std::move(socket), self.settings_,
                                               *self.clock_, self.makeHandler_);
    } catch (...) {
        // A throwing handler factory loses that connection, not the listener.
        HTTPServerLog::connectionFailed("making its handler", std::current_exception());
        return;
    }
    // Reset only after the emplace succeeded, so a failed handler factory leaves the event as it
    // was.
    self.noConnections_.reset();
    // The lambda captures nothing; owner and iterator are parameters, so they live in the
    // coroutine frame and keep Accepting alive even after the handle is gone.
    auto serve = [](std::shared_ptr<Accepting> owner,
                    std::list<HTTPServerConnection>::iterator served) -> asio::awaitable<void> {
        try {
            co_await served->run();
        } catch (...) {
            HTTPServerLog::connectionFailed("serving it", std::current_exception());
            served->close();
        }
        owner->connections_.erase(served);
        trimMemorySoon(owner->acceptor_.get_executor());  // a burst of connections may have grown the heap
        // Example: three connections end one after another; only the third erase empties the list
        // and sets the event.
        if (owner->connections_.empty()) {
            owner->noConnections_.set();
        }
    };
    asio::co_spawn(self.acceptor_.get_executor(), serve(accepting, connection), asio::detached);
}

HTTPListener::~HTTPListener() {
    // Each serving coroutine still holds Accepting, so the closed connections erase themselves
    // later on the loop.
    close();
    closeConnections();
}

void HTTPListener::close() {
    std::error_code ignored;
    accepting_->acceptor_.close(ignored);
    accepting_->retry_.cancel();
}

void HTTPListener::closeConnections() {
    for (auto& connection : accepting_->connections_) {
        connection.close();
    }
}

asio::awaitable<void> HTTPListener::shutdown(std::chrono::steady_clock::duration gracePeriod) {
    using namespace asio::experimental::awaitable_operators;
    // This copy keeps Accepting alive across the awaits below even if the handle is destroyed
    // meanwhile.
    const auto accepting = accepting_;
    close();
    for (auto& connection : accepting->connections_) {
        connection.closeWhenIdle();
    }
    asio::steady_timer grace(accepting->acceptor_.get_executor(), gracePeriod);
    auto allEnded = accepting->noConnections_.wait();
    auto graceEnded = grace.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    (void)co_await (std::move(allEnded) || std::move(graceEnded));
    // Connections still running after the race are closed outright; the next wait returns once the
    // last coroutine has erased its entry.
    closeConnections();
    (void)co_await accepting->noConnections_.wait();
}

std::size_t HTTPListener::connectionCount() const { return accepting_->connections_.size(); }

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
    // With port 0 the system picks the port; local_endpoint reads it back so localPort() reports
    // the real number.
    const auto local = error ? asio::ip::tcp::endpoint{} : socket.local_endpoint(error);
    if (error) {
        return unexpected(error);
    }
    // The accept coroutine gets its own shared_ptr, so dropping the returned handle closes the
    // acceptor rather than freeing what the coroutine uses.
    auto accepting = std::make_shared<Accepting>(std::move(socket), settings, std::move(clock), std::move(makeHandler));
    asio::co_spawn(loop, acceptConnections(accepting), asio::detached);
    return std::unique_ptr<HTTPListener>(new HTTPListener(std::move(accepting), local.port()));
}

}  // namespace orvanta::platform::http
