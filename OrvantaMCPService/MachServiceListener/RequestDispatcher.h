#pragma once
// Answers one decoded request of a companion connection: ping, registerApp
// and serverInfo itself, everything else through the application's handler;
// then replies to the message that carried it.

#include <asio/awaitable.hpp>

#include <memory>

#include "OrvantaMCPService/MachServiceListener/MCPServerRequestHandling.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

struct RequestDispatcher {
    std::shared_ptr<MCPServerRequestHandling> handler;

    [[nodiscard]] asio::awaitable<ServiceResponse> respond(ServiceRequest request) const;
    asio::awaitable<void> dispatch(ServiceRequest request, platform::ServiceMessage replyingTo) const;
};

}  // namespace orvanta
