#pragma once
// The companion side's client of the server application's service. Keeps at
// most one connection, made on first use; over it the companion registers
// itself, pings, moves the endpoint and hears of the connection's loss. The
// two probes use a short-lived connection of their own. The client never
// registers again by itself: whoever holds it does, e.g. on a loss event.
//
// Lives on the event loop: make it, call it and release it there.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "OrvantaMCPService/Link/AppRequestHandling.h"
#include "OrvantaMCPService/Link/EventBroadcaster.h"
#include "OrvantaMCPService/Link/ServiceTransport.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace orvanta {

// A connection-loss event carries nothing.
using ConnectionLoss = std::monostate;

class MCPServiceClient : public std::enable_shared_from_this<MCPServiceClient> {
public:
    struct Connection {
        std::string id;
        std::shared_ptr<ServiceTransport> transport;
    };
    using Endpoint = ServiceResponse::HTTPEndpoint;

    // `handler` answers the server's AppRequests on the kept connection;
    // `clock` times requests (the continuous clock when absent).
    [[nodiscard]] static std::shared_ptr<MCPServiceClient> make(asio::any_io_executor executor, std::string serviceName,
                                                                std::shared_ptr<AppRequestHandling> handler = nullptr,
                                                                std::shared_ptr<platform::Clock> clock = nullptr);

    asio::awaitable<Expected<ServiceResponse, ServiceClientError>> send(ServiceRequest request);
    asio::awaitable<Expected<void, ServiceClientError>> registerApp();
    asio::awaitable<Expected<void, ServiceClientError>> ping();
    // The port is sent unchecked; the server application checks it.
    asio::awaitable<Expected<Endpoint, ServiceClientError>> setHTTPPort(std::int64_t port);
    // Forgets the kept connection and closes it ("Client disconnected");
    // no loss event.
    void disconnect();

    // The server's version, or nothing (logged) when it cannot be had.
    asio::awaitable<std::optional<std::string>> serverInfoProbe();
    asio::awaitable<std::optional<Endpoint>> endpointProbe();

    // One event per lost kept connection from now on.
    [[nodiscard]] EventStream<ConnectionLoss> connectionLossEvents() { return connectionLoss_.subscribe(); }

    // The kept connection's transport, made when there is none.
    [[nodiscard]] Expected<std::shared_ptr<ServiceTransport>, ServiceClientError> connection();
    void transportDropped(const std::string& id);

    [[nodiscard]] bool hasConnection() const { return connection_.has_value(); }

private:
    MCPServiceClient(asio::any_io_executor executor, std::string serviceName,
                     std::shared_ptr<AppRequestHandling> handler, std::shared_ptr<platform::Clock> clock);

    template <class Value>
    asio::awaitable<std::optional<Value>> runProbe(std::string label, ServiceRequest request,
                                                   Expected<Value, ServiceError> (ServiceResponse::*expect)() const);

    asio::any_io_executor executor_;
    std::string serviceName_;
    std::shared_ptr<AppRequestHandling> handler_;
    std::shared_ptr<platform::Clock> clock_;
    std::optional<Connection> connection_;
    EventBroadcaster<ConnectionLoss> connectionLoss_{false};
    platform::Logger logger_;
};

}  // namespace orvanta
