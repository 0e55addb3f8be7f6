#pragma once
// The application's answers to the companion's requests that the local
// service does not answer itself: echo, the endpoint probe and the port
// move. Keeps no state; every access to the endpoint goes through the
// controller on the event loop.

#include <asio/awaitable.hpp>

#include <memory>

#include "OrvantaMCPService/MachServiceListener/MCPServerRequestHandling.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "app/MCPEndpointController.h"
#include "platform/Expected.h"

namespace orvanta {

class MCPServerRequestHandler final : public MCPServerRequestHandling {
public:
    explicit MCPServerRequestHandler(std::shared_ptr<MCPEndpointController> endpoint);

    // Runs on the event loop. A failure becomes the `failure` reply.
    asio::awaitable<Expected<ServiceResponse, ServiceError>> handle(ServiceRequest request) override;
    // Nothing to do: the endpoint outlives any one companion connection.
    asio::awaitable<void> peerDidDisconnect() override;

private:
    std::shared_ptr<MCPEndpointController> endpoint_;
};

}  // namespace orvanta
