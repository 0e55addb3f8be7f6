/*
 * Implements the companion's client over at most one kept transport, made on first use and tagged
 * with a fresh UUID. Each request asks connection() for that transport and turns the reply into a
 * typed result. A drop report carries its transport's id, so only the drop of the kept transport
 * clears it and broadcasts a loss event. disconnect() clears the kept transport before closing it,
 * so its own drop matches nothing. The probes make a separate transport with no handler and no
 * drop report, and close or release it once they have an answer.
 */
#include "OrvantaMCPService/Link/MCPServiceClient.h"

#include "OrvantaMCPService/Link/MachConnectionTransport.h"
#include "OrvantaMCPService/Records/ResponseExpectation.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/UUID.h"

namespace orvanta {

MCPServiceClient::MCPServiceClient(asio::any_io_executor executor, std::string serviceName,
                                   std::shared_ptr<AppRequestHandling> handler, std::shared_ptr<platform::Clock> clock)
    : executor_(std::move(executor)), serviceName_(std::move(serviceName)), handler_(std::move(handler)),
      clock_(clock ? std::move(clock) : platform::continuousClock()),
      logger_(ServiceConstants::appBundleIdentifier, "MCPServiceClient") {}

// The constructor is private, so every client is owned by a shared_ptr from here; connection()
// depends on that, because weak_from_this() is empty for an object that no shared_ptr owns.
std::shared_ptr<MCPServiceClient> MCPServiceClient::make(asio::any_io_executor executor, std::string serviceName,
                                                         std::shared_ptr<AppRequestHandling> handler,
                                                         std::shared_ptr<platform::Clock> clock) {
    return std::shared_ptr<MCPServiceClient>(
        new MCPServiceClient(std::move(executor), std::move(serviceName), std::move(handler), std::move(clock)));
}

// Returns the kept transport if there is one, otherwise makes one and keeps it; each call after a
// drop or disconnect makes a new one.
Expected<std::shared_ptr<ServiceTransport>, ServiceClientError> MCPServiceClient::connection() {
    if (connection_) {
        return connection_->transport;
    }
    // Each transport gets its own id, so a late drop report from an earlier transport finds a
    // different id in connection_ and is ignored.
    std::string id = platform::makeUUIDString();
    // The drop report (made on the loop, after the connection's end) holds
    // the client weakly: a dropped connection never keeps a released client
    // alive.
    auto onDrop = [client = weak_from_this(), id]() {
        if (auto self = client.lock()) {
            self->transportDropped(id);
        }
    };
    auto transport = MachConnectionTransport::make(
        executor_, {serviceName_, ServiceConstants::peerCodeSigningRequirement, handler_, std::move(onDrop), clock_});
    // Fails only when the code-signing requirement is rejected; nothing is kept, so the next call
    // tries again.
    if (!transport) {
        return unexpected(ServiceClientError::transport(std::move(transport).error()));
    }
    connection_ = Connection{std::move(id), std::move(*transport)};
    return connection_->transport;
}

// A failure to get a transport comes back as the error and nothing is sent.
asio::awaitable<Expected<ServiceResponse, ServiceClientError>> MCPServiceClient::send(ServiceRequest request) {
    auto transport = connection();
    if (!transport) {
        co_return unexpected(std::move(transport).error());
    }
    auto kept = std::move(*transport);  // alive for the whole wait, even if dropped meanwhile
    co_return co_await kept->send(std::move(request));
}

asio::awaitable<Expected<void, ServiceClientError>> MCPServiceClient::registerApp() {
    auto request = ServiceRequest::registerApp();  // named: see the co_await trap in platform/EventLoop.h
    auto reply = co_await send(std::move(request));
    // A failed send and a reply that expectOK rejects both come back as a ServiceClientError.
    co_return unwrapReply(std::move(reply), &ServiceResponse::expectOK);
}

asio::awaitable<Expected<void, ServiceClientError>> MCPServiceClient::ping() {
    auto request = ServiceRequest::ping();
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &ServiceResponse::expectOK);
}

asio::awaitable<Expected<MCPServiceClient::Endpoint, ServiceClientError>> MCPServiceClient::setHTTPPort(
    std::int64_t port) {
    auto request = ServiceRequest::setHTTPPort(port);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &ServiceResponse::expectHTTPEndpoint);
}

void MCPServiceClient::disconnect() {
    if (!connection_) {
        return;
    }
    // The transport is moved out before the reset. Otherwise releasing it would run its
    // destructor, which cancels the connection before close() could fail the waiting requests with
    // the reason.
    auto old = std::move(connection_->transport);
    connection_.reset();  // first, so the drop the close causes matches nothing
    // When this scope ends, `old` is released, and its destructor cancels the peer's connection.
    old->close("Client disconnected");
}

void MCPServiceClient::transportDropped(const std::string& id) {
    // The id check drops reports from transports that were replaced or disconnected.
    if (!connection_ || connection_->id != id) {
        return;
    }
    logger_.info("MCP server transport dropped (service: %{public}s)", serviceName_);
    connection_.reset();
    // The loss is only announced; registering again is left to whoever listens.
    connectionLoss_.broadcast(ConnectionLoss{});
}

asio::awaitable<std::optional<std::string>> MCPServiceClient::serverInfoProbe() {
    // This is not a coroutine. It hands back runProbe's awaitable, and the label and request are
    // moved into that coroutine's frame as its parameters.
    return runProbe("MCP server probe", ServiceRequest::serverInfo(), &ServiceResponse::expectServerInfo);
}

asio::awaitable<std::optional<MCPServiceClient::Endpoint>> MCPServiceClient::endpointProbe() {
    return runProbe("MCP endpoint probe", ServiceRequest::httpEndpoint(), &ServiceResponse::expectHTTPEndpoint);
}

// Because there is no handler and no drop report, requests from the server on this connection go
// unanswered and its end reports nothing.
template <class Value>
asio::awaitable<std::optional<Value>> MCPServiceClient::runProbe(
    std::string label, ServiceRequest request, Expected<Value, ServiceError> (ServiceResponse::*expect)() const) {
    // A connection of its own: the kept one is neither used nor changed.
    auto transport = MachConnectionTransport::make(
        executor_, {serviceName_, ServiceConstants::peerCodeSigningRequirement, nullptr, nullptr, clock_});
    if (!transport) {
        logger_.info("%s failed: %{public}@", label,
                     ServiceClientError::transport(transport.error()).descriptionText());
        co_return std::nullopt;
    }
    auto probe = std::move(*transport);
    // A transport failure and a reply the `expect` member rejects both end up in `result` as the
    // error.
    auto result = unwrapReply(co_await probe->send(std::move(request)), expect);
    if (!result) {
        logger_.info("%s failed: %{public}@", label, result.error().descriptionText());
        co_return std::nullopt;  // releasing the transport cancels its connection
    }
    // On success the connection is closed with the label, e.g. "MCP endpoint probe finished".
    probe->close(label + " finished");
    co_return std::move(*result);
}

}  // namespace orvanta
