#pragma once
// Answers one decoded request from the server application: ping itself,
// everything else through the companion's handler; then replies to the
// message that carried it.

#include <asio/awaitable.hpp>

#include <memory>

#include "OrvantaMCPService/AppRequestHandling.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

struct AppRequestDispatcher {
    std::shared_ptr<AppRequestHandling> handler;

    [[nodiscard]] asio::awaitable<AppResponse> respond(AppRequest request) const;
    asio::awaitable<void> dispatch(AppRequest request, platform::ServiceMessage replyingTo) const;
};

}  // namespace orvanta
