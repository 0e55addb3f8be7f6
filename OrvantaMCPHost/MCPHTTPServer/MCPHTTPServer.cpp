#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <utility>

#include "OrvantaMCPHost/MCPHTTPServer/FixedSessionIDGenerator.h"
#include "OrvantaMCPHost/MCPHTTPServer/JSONRPCMessage.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"
#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"
#include "platform/MemoryTrim.h"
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

std::shared_ptr<MCPHTTPServer> MCPHTTPServer::make(asio::any_io_executor loop,
                                                   MCPHTTPServerConfiguration configuration,
                                                   SessionServerFactory serverFactory,
                                                   std::shared_ptr<platform::Clock> clock,
                                                   platform::http::HTTPServerSettings http) {
    return std::shared_ptr<MCPHTTPServer>(new MCPHTTPServer(std::move(loop), std::move(configuration),
                                                            std::move(serverFactory), std::move(clock), http));
}

MCPHTTPServer::MCPHTTPServer(asio::any_io_executor loop, MCPHTTPServerConfiguration configuration,
                             SessionServerFactory serverFactory, std::shared_ptr<platform::Clock> clock,
                             platform::http::HTTPServerSettings http)
    : loop_(std::move(loop)),
      clock_(std::move(clock)),
      configuration_(std::move(configuration)),
      serverFactory_(std::move(serverFactory)),
      http_(http),
      stopTurns_(loop_) {}

MCPHTTPServer::~MCPHTTPServer() {
    // The connections first: their handlers refer to this server, and the
    // streams they write belong to its sessions.
    binding_.reset();
    endSessionExpiry();
}

// MARK: - Public operations

asio::awaitable<Expected<MCPHTTPStartOutcome, MCPHTTPServerError>> MCPHTTPServer::start() {
    const auto self = shared_from_this();
    auto first = bindChannel();
    if (first) {
        co_return MCPHTTPStartOutcome{std::move(first).value(), false};
    }
    const auto* inUse = std::get_if<MCPHTTPServerError::PortUnavailable>(&first.error().value);
    if (inUse == nullptr || inUse->port == configuration_.fallbackPort) {
        co_return unexpected(std::move(first).error());
    }
    // Only the last failure is passed on; the log tells of the first.
    serverLog().info("Port %ld is already in use: trying port %ld instead.", inUse->port, configuration_.fallbackPort);
    configuration_.port = configuration_.fallbackPort;
    auto second = bindChannel();
    if (!second) {
        co_return unexpected(std::move(second).error());
    }
    co_return MCPHTTPStartOutcome{std::move(second).value(), true};
}

asio::awaitable<void> MCPHTTPServer::stop() {
    const auto self = shared_from_this();
    // Racing a running stop would let this one return while that one still
    // drains; after its turn there is nothing left for this one to do.
    const auto turn = co_await stopTurns_.take();
    ++stopCount_;

    endSessionExpiry();
    co_await endSessions(sessions_.removeAll());
    if (auto binding = std::move(binding_)) {
        boundPort_.reset();
        // The ended sessions have finished their streams, but the request
        // tasks may still be writing the last events and the ends of the
        // bodies: they get the grace period before their connections close.
        co_await binding->close(configuration_.stopGracePeriod);
    }
}

asio::awaitable<TransportAnswer> MCPHTTPServer::handle(TransportRequest request) {
    const auto self = shared_from_this();
    if (request.path.empty() || request.path != configuration_.path) {
        co_return invalidRequest(404, "Not Found");
    }
    // A copy: the request moves on, and a closing DELETE still needs the id.
    const auto sessionHeader = request.header("MCP-Session-Id");
    const auto sessionID = sessionHeader ? std::optional<std::string>(*sessionHeader) : std::nullopt;
    if (sessionID && sessions_.contains(*sessionID)) {
        co_return handleSessionRequest(std::move(request), *sessionID);
    }
    if (isInitializeRequest(request)) {
        co_return co_await openSession(std::move(request));
    }
    if (sessionID) {
        co_return sessionNotFound();
    }
    co_return invalidRequest(400, "Bad Request: Missing MCP-Session-Id header");
}

asio::awaitable<MCPHTTPServerConfiguration> MCPHTTPServer::configuration() { co_return configuration_; }

asio::awaitable<std::vector<std::string>> MCPHTTPServer::sessionIDs() { co_return sessions_.ids(); }

// MARK: - Binding

Expected<MCPHTTPEndpoint, MCPHTTPServerError> MCPHTTPServer::bindChannel() {
    if (binding_ || isStopping()) {
        return unexpected(MCPHTTPServerError::alreadyRunning());
    }
    const int port = configuration_.port;
    // Wider than ServiceConstants::isValidPort by one: port 0 asks the system
    // for a free port, which the tests and the endpoint fixture bind.
    if (port < 0 || port > 65535) {
        const auto outOfRange = std::make_error_code(std::errc::invalid_argument);
        return unexpected(MCPHTTPServerError::bindFailed(outOfRange.message()));
    }
    auto binding = MCPHTTPBinding::bind(
        loop_, configuration_.host, static_cast<std::uint16_t>(port), http_, clock_,
        // Called only while the listener, which this server owns, accepts.
        [this]() -> std::unique_ptr<platform::http::HTTPRequestHandler> {
            return std::make_unique<MCPHTTPChannelHandler>(*this);
        });
    if (!binding) {
        return unexpected(MCPHTTPServerError::fromBindError(binding.error(), port));
    }
    binding_ = std::move(binding).value();
    boundPort_ = binding_->port() != 0 ? static_cast<int>(binding_->port()) : port;

    expirySignal_ = std::make_shared<asio::cancellation_signal>();
    asio::co_spawn(loop_, runSessionExpiry(weak_from_this(), expirySignal_), asio::detached);
    return MCPHTTPEndpoint{configuration_.host, *boundPort_, configuration_.path};
}

// MARK: - Sessions

TransportAnswer MCPHTTPServer::handleSessionRequest(TransportRequest request, const std::string& sessionID) {
    auto* session = sessions_.use(sessionID, clock_->now());
    if (session == nullptr) {
        return sessionNotFound();
    }
    const bool isDelete = request.method == "DELETE";
    TransportAnswer answer = session->transport->handleRequest(std::move(request));
    if (isDelete && MCPHTTPChannelHandler::statusCode(answer) == 200) {
        closeSession(sessionID);  // the transport has terminated itself; the server goes too
    }
    return answer;
}

asio::awaitable<TransportAnswer> MCPHTTPServer::openSession(TransportRequest request) {
    const auto self = shared_from_this();
    // A stop that begins while this opening awaits must not find a session
    // it never saw: the session would outlive the stop.
    const std::uint64_t stopsBefore = stopCount_;
    const auto stopBegan = [this, stopsBefore] { return isStopping() || stopCount_ != stopsBefore; };
    if (stopBegan()) {
        co_return refuseSessionWhileStopping();
    }

    const std::string sessionID = platform::makeUUIDString();
    auto made = co_await serverFactory_(sessionID);
    if (!made) {
        co_return refuseSession(made.error());
    }
    SessionTable::Session session{platform::mcp::SessionTransport::make(FixedSessionIDGenerator{sessionID},
                                                                        validationPipeline(),
                                                                        configuration_.sseRetryInterval),
                                  std::move(made).value(), clock_->now()};
    if (stopBegan()) {
        co_return refuseSessionWhileStopping();
    }
    if (const auto started = session.server->start(*session.transport); !started) {
        session.transport->disconnect();
        co_return refuseSession(started.error());
    }
    auto& transport = *session.transport;  // the table's from here on
    sessions_.insert(sessionID, std::move(session));
    TransportAnswer answer = transport.handleRequest(std::move(request));
    if (answer.kind == TransportAnswer::Kind::error) {
        closeSession(sessionID);
    }
    co_return answer;
}

TransportAnswer MCPHTTPServer::refuseSession(const std::string& reason) const {
    serverLog().error("Could not open an MCP session: %{public}s", reason);
    return failedToCreateSession();
}

void MCPHTTPServer::closeSession(const std::string& sessionID) {
    // Out of the table at once, so later requests with its id are refused;
    // its requests still waiting are answered as it ends.
    if (auto session = sessions_.remove(sessionID)) {
        std::vector<SessionTable::Session> ending;
        ending.push_back(std::move(*session));
        auto end = [self = shared_from_this(), ending = std::move(ending)]() mutable {
            return self->endSessions(std::move(ending));
        };
        asio::co_spawn(loop_, std::move(end), asio::detached);
    }
}

asio::awaitable<void> MCPHTTPServer::endSessions(std::vector<SessionTable::Session> sessions) {
    for (auto& session : sessions) {
        co_await SessionTable::end(std::move(session));
    }
    if (!sessions.empty()) {
        platform::trimMemorySoon(loop_);
    }
}

asio::awaitable<void> MCPHTTPServer::runSessionExpiry(std::weak_ptr<MCPHTTPServer> server,
                                                     std::shared_ptr<asio::cancellation_signal> signal) {
    // The server is held only while the sweep works, not while it sleeps:
    // one that is let go without a stop goes, and its sweep ends at the next wake.
    while (true) {
        std::shared_ptr<platform::Clock> clock;
        asio::any_io_executor loop;
        if (const auto self = server.lock(); self && self->expirySignal_ == signal) {
            self->expirySleeping_ = true;
            clock = self->clock_;
            loop = self->loop_;
        } else {
            co_return;
        }
        co_await asio::co_spawn(loop, clock->sleep(sweepInterval),
                                asio::bind_cancellation_slot(signal->slot(), asio::use_awaitable));
        const auto self = server.lock();
        if (!self) {
            co_return;
        }
        self->expirySleeping_ = false;
        if (self->expirySignal_ != signal) {
            co_return;  // stopped
        }
        co_await self->endSessions(self->sessions_.removeIdle(
            self->clock_->now(), std::chrono::duration<double>(self->configuration_.sessionTimeout)));
    }
}

void MCPHTTPServer::endSessionExpiry() {
    // The sweep holds the signal itself: it wakes, finds it is no longer the
    // server's, and ends.
    if (auto signal = std::exchange(expirySignal_, nullptr); signal && expirySleeping_) {
        signal->emit(asio::cancellation_type::terminal);
    }
}

platform::mcp::ValidationPipeline MCPHTTPServer::validationPipeline() const {
    return platform::mcp::ValidationPipeline::loopback(boundPort_.value_or(configuration_.port));
}

}  // namespace orvanta
