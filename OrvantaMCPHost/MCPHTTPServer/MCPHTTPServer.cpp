#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <utility>

#include "OrvantaMCPHost/MCPHTTPServer/FixedSessionIDGenerator.h"
#include "OrvantaMCPHost/MCPHTTPServer/JSONRPCMessage.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"
#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"
#include "platform/UUID.h"

namespace orvanta {

namespace {

using platform::mcp::ProtocolError;
using platform::mcp::TransportAnswer;
using platform::mcp::TransportRequest;

constexpr auto sweepInterval = std::chrono::seconds(60);

TransportAnswer invalidRequest(int status, std::string detail) {
    return TransportAnswer::error(status, ProtocolError{ProtocolError::Kind::invalidRequest, std::move(detail)});
}

TransportAnswer sessionNotFound() { return invalidRequest(404, "Not Found: Session not found or expired"); }

TransportAnswer failedToCreateSession() {
    return TransportAnswer::error(500, ProtocolError{ProtocolError::Kind::internalError, "Failed to create session"});
}

// A session opening that met a stop: expected, and frequent under load, so
// only noted; the error log is for servers that could not be made or started.
TransportAnswer refuseSessionWhileStopping() {
    serverLog().debug("Not opening an MCP session: the endpoint is stopping");
    return failedToCreateSession();
}

}  // namespace

std::shared_ptr<MCPHTTPServer> MCPHTTPServer::make(asio::any_io_executor executor,
                                                   MCPHTTPServerConfiguration configuration,
                                                   SessionServerFactory serverFactory,
                                                   std::shared_ptr<platform::Clock> clock) {
    return std::shared_ptr<MCPHTTPServer>(
        new MCPHTTPServer(std::move(executor), std::move(configuration), std::move(serverFactory), std::move(clock)));
}

MCPHTTPServer::MCPHTTPServer(asio::any_io_executor executor, MCPHTTPServerConfiguration configuration,
                             SessionServerFactory serverFactory, std::shared_ptr<platform::Clock> clock)
    : executor_(std::move(executor)),
      strand_(asio::make_strand(executor_)),
      clock_(std::move(clock)),
      configuration_(std::move(configuration)),
      serverFactory_(std::move(serverFactory)) {}

template <class Operation>
auto MCPHTTPServer::onActor(Operation operation)
    -> asio::awaitable<typename std::invoke_result_t<Operation>::value_type> {
    using Value = typename std::invoke_result_t<Operation>::value_type;
    if constexpr (std::is_void_v<Value>) {
        co_await asio::co_spawn(strand_, std::move(operation), asio::use_awaitable);
    } else {
        // co_spawn wants a default-constructible result; results such as
        // Expected are not. The lambda is named: g++ 12 destroys lambda
        // temporaries inside a co_await expression twice.
        auto wrapped = [operation = std::move(operation)]() mutable -> asio::awaitable<std::optional<Value>> {
            co_return co_await operation();
        };
        auto result = co_await asio::co_spawn(strand_, std::move(wrapped), asio::use_awaitable);
        co_return std::move(*result);
    }
}

// MARK: - Public operations

asio::awaitable<Expected<MCPHTTPStartOutcome, MCPHTTPServerError>> MCPHTTPServer::start() {
    return onActor([self = shared_from_this()]() -> asio::awaitable<Expected<MCPHTTPStartOutcome, MCPHTTPServerError>> {
        auto first = co_await self->bindChannel();
        if (first) {
            co_return MCPHTTPStartOutcome{std::move(first).value(), false};
        }
        const auto* inUse = std::get_if<MCPHTTPServerError::PortUnavailable>(&first.error().value);
        if (inUse == nullptr || inUse->port == self->configuration_.fallbackPort) {
            co_return unexpected(std::move(first).error());
        }
        self->configuration_.port = self->configuration_.fallbackPort;
        auto second = co_await self->bindChannel();
        if (!second) {
            co_return unexpected(std::move(second).error());
        }
        co_return MCPHTTPStartOutcome{std::move(second).value(), true};
    });
}

asio::awaitable<void> MCPHTTPServer::stop() {
    return onActor([self = shared_from_this()]() -> asio::awaitable<void> {
        if (self->stopping_) {
            // Racing the running stop would let this one return while that
            // one still drains; both return once everything is released.
            auto waiter = std::make_shared<asio::steady_timer>(self->strand_, asio::steady_timer::time_point::max());
            self->stopWaiters_.push_back(waiter);
            std::error_code woken;
            co_await waiter->async_wait(asio::redirect_error(asio::use_awaitable, woken));
            co_return;
        }
        self->stopping_ = true;
        ++self->stopCount_;

        if (auto signal = std::exchange(self->expirySignal_, nullptr); signal && self->expirySleeping_) {
            signal->emit(asio::cancellation_type::terminal);
        }

        std::vector<std::string> ids;
        for (const auto& [id, session] : self->sessions_) {
            ids.push_back(id);
        }
        for (const auto& id : ids) {
            co_await self->closeSession(id);
        }

        if (auto channel = std::exchange(self->channel_, nullptr)) {
            channel->close();
            self->boundPort_.reset();
        }

        if (auto group = std::move(self->group_)) {
            auto exchanges = std::exchange(self->exchanges_, nullptr);
            // The ended sessions have finished their streams, but the request
            // tasks may still be writing the last events and the ends of the
            // bodies; shutting the loop down now would cut them off mid-write.
            // The wait is bounded: a peer that stopped reading holds its task.
            if (exchanges) {
                (void)co_await exchanges->closeAndDrain(self->configuration_.stopGracePeriod);
            }
            // Shutting the loop down closes every connection, so every
            // request task still writing fails at once and ends. Stopping
            // returns only after the last of them, so none outlives the loop
            // it writes through.
            group->shutdownGracefully();
            if (exchanges) {
                co_await exchanges->closeAndDrain();
            }
        }
        self->stopping_ = false;
        for (const auto& waiter : std::exchange(self->stopWaiters_, {})) {
            waiter->cancel();
        }
    });
}

asio::awaitable<TransportAnswer> MCPHTTPServer::handle(TransportRequest request) {
    return onActor([self = shared_from_this(), request = std::move(request)]() mutable {
        return self->route(std::move(request));
    });
}

asio::awaitable<MCPHTTPServerConfiguration> MCPHTTPServer::configuration() {
    return onActor([self = shared_from_this()]() -> asio::awaitable<MCPHTTPServerConfiguration> {
        co_return self->configuration_;
    });
}

asio::awaitable<std::vector<std::string>> MCPHTTPServer::sessionIDs() {
    return onActor([self = shared_from_this()]() -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> ids;
        for (const auto& [id, session] : self->sessions_) {
            ids.push_back(id);
        }
        co_return ids;
    });
}

// MARK: - Binding

asio::awaitable<Expected<MCPHTTPEndpoint, MCPHTTPServerError>> MCPHTTPServer::bindChannel() {
    if (channel_ || stopping_) {
        co_return unexpected(MCPHTTPServerError::alreadyRunning());
    }
    const int port = configuration_.port;
    if (port < 0 || port > 65535) {
        const auto outOfRange = std::make_error_code(std::errc::invalid_argument);
        co_return unexpected(MCPHTTPServerError::bindFailed(outOfRange.message()));
    }

    auto group = std::make_unique<platform::http::EventLoopGroup>();
    auto exchanges = ExchangeTracker::make();
    auto listener = platform::http::HTTPListener::bind(*group, configuration_.host, static_cast<std::uint16_t>(port),
                                                       platform::http::HTTPServerSettings{},
                                                       makeHandlerFactory(exchanges));
    if (!listener) {
        group->shutdownGracefully();
        co_return unexpected(MCPHTTPServerError::fromBindError(listener.error(), port));
    }

    group_ = std::move(group);
    channel_ = std::move(listener).value();
    exchanges_ = std::move(exchanges);
    boundPort_ = channel_->localPort() != 0 ? static_cast<int>(channel_->localPort()) : port;

    expirySignal_ = std::make_shared<asio::cancellation_signal>();
    asio::co_spawn(strand_, [self = shared_from_this()] { return self->runSessionExpiry(); }, asio::detached);

    co_return MCPHTTPEndpoint{configuration_.host, *boundPort_, configuration_.path};
}

platform::http::HTTPHandlerFactory MCPHTTPServer::makeHandlerFactory(std::shared_ptr<ExchangeTracker> exchanges) {
    return [self = shared_from_this(), exchanges = std::move(exchanges)](
               std::shared_ptr<platform::http::HTTPResponseWriter> writer) {
        return MCPHTTPChannelHandler::make(self, exchanges, std::move(writer));
    };
}

// MARK: - Routing and sessions

asio::awaitable<TransportAnswer> MCPHTTPServer::route(TransportRequest request) {
    if (request.path.empty() || request.path != configuration_.path) {
        co_return invalidRequest(404, "Not Found");
    }
    const auto sessionID = request.header("MCP-Session-Id");
    if (sessionID && sessions_.contains(*sessionID)) {
        co_return co_await handleSessionRequest(std::move(request), *sessionID);
    }
    if (isInitializeRequest(request)) {
        co_return co_await openSession(std::move(request));
    }
    if (sessionID) {
        co_return sessionNotFound();
    }
    co_return invalidRequest(400, "Bad Request: Missing MCP-Session-Id header");
}

asio::awaitable<TransportAnswer> MCPHTTPServer::handleSessionRequest(TransportRequest request, std::string sessionID) {
    const auto found = sessions_.find(sessionID);
    if (found == sessions_.end()) {
        co_return sessionNotFound();
    }
    found->second.lastAccessed = clock_->now();
    const auto transport = found->second.transport;
    const bool isDelete = request.method == "DELETE";

    TransportAnswer answer = co_await transport->handleRequest(std::move(request));

    if (isDelete && MCPHTTPChannelHandler::statusCode(answer) == 200) {
        // The transport has terminated itself; only the server is left.
        const auto current = sessions_.find(sessionID);
        if (current != sessions_.end() && current->second.transport == transport) {
            const auto server = current->second.server;
            sessions_.erase(current);
            co_await server->stop();
        }
    }
    co_return answer;
}

asio::awaitable<TransportAnswer> MCPHTTPServer::openSession(TransportRequest request) {
    // A stop that begins while this opening awaits must not find a session
    // it never saw: the session would outlive the event loop that carries
    // its streams.
    const std::uint64_t stopsBefore = stopCount_;
    const auto stopBegan = [this, stopsBefore] { return stopping_ || stopCount_ != stopsBefore; };
    if (stopBegan()) {
        co_return refuseSessionWhileStopping();
    }

    const std::string sessionID = platform::makeUUIDString();
    const auto transport = platform::mcp::SessionTransport::make(
        executor_, FixedSessionIDGenerator{sessionID}, validationPipeline(), configuration_.sseRetryInterval);

    auto made = co_await serverFactory_(sessionID);
    if (!made) {
        co_await transport->disconnect();
        co_return refuseSession(made.error());
    }
    const auto server = std::move(made).value();
    if (stopBegan()) {
        co_await transport->disconnect();
        co_return refuseSessionWhileStopping();
    }

    const auto started = co_await server->start(transport);
    if (!started) {
        co_await transport->disconnect();
        co_return refuseSession(started.error());
    }
    if (stopBegan()) {
        co_await server->stop();
        co_await transport->disconnect();
        co_return refuseSessionWhileStopping();
    }

    sessions_.emplace(sessionID, Session{server, transport, clock_->now()});
    TransportAnswer answer = co_await transport->handleRequest(std::move(request));
    if (answer.kind == TransportAnswer::Kind::error || stopBegan()) {
        co_await closeSession(sessionID);
    }
    co_return answer;
}

TransportAnswer MCPHTTPServer::refuseSession(const std::string& reason) const {
    serverLog().error("Could not open an MCP session: %{public}s", reason);
    return failedToCreateSession();
}

asio::awaitable<void> MCPHTTPServer::closeSession(std::string sessionID) {
    const auto found = sessions_.find(sessionID);
    if (found == sessions_.end()) {
        co_return;
    }
    Session session = std::move(found->second);
    sessions_.erase(found);
    co_await endSession(std::move(session));
}

asio::awaitable<void> MCPHTTPServer::endSession(Session session) {
    co_await session.server->stop();
    co_await session.transport->disconnect();
}

asio::awaitable<void> MCPHTTPServer::runSessionExpiry() {
    const auto signal = expirySignal_;
    const auto cancelled = [this, &signal] { return expirySignal_ != signal; };
    while (!cancelled()) {
        expirySleeping_ = true;
        co_await asio::co_spawn(strand_, clock_->sleep(sweepInterval),
                                asio::bind_cancellation_slot(signal->slot(), asio::use_awaitable));
        expirySleeping_ = false;
        if (cancelled()) {
            co_return;
        }
        std::vector<std::string> ids;
        for (const auto& [id, session] : sessions_) {
            ids.push_back(id);
        }
        const auto now = clock_->now();
        for (const auto& id : ids) {
            // Looked up again: closing the one before may have let requests in.
            const auto found = sessions_.find(id);
            if (found == sessions_.end()) {
                continue;
            }
            const std::chrono::duration<double> idle = now - found->second.lastAccessed;
            if (idle.count() > configuration_.sessionTimeout) {
                co_await closeSession(id);
            }
        }
    }
}

platform::mcp::ValidationPipeline MCPHTTPServer::validationPipeline() const {
    return platform::mcp::ValidationPipeline::loopback(boundPort_.value_or(configuration_.port));
}

}  // namespace orvanta
