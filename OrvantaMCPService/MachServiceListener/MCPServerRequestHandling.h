#pragma once
// What the application answers for the service listener: the requests the
// listener does not answer itself (echo, httpEndpoint, setHTTPPort), and the
// news that a peer connection ended. Called on the event loop, one coroutine
// per request or ended connection, possibly several at once.

#include <asio/awaitable.hpp>

#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "platform/Expected.h"

namespace orvanta {

class MCPServerRequestHandling {
public:
    virtual ~MCPServerRequestHandling() = default;

    // A failure is sent back as the `failure` response.
    virtual asio::awaitable<Expected<ServiceResponse, ServiceError>> handle(ServiceRequest request) = 0;
    virtual asio::awaitable<void> peerDidDisconnect() = 0;
};

}  // namespace orvanta
