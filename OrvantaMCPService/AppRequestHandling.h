#pragma once
// What the companion application answers when the server application asks
// it for data. Called on the event loop, one coroutine per request, possibly
// several at once; never called for ping.

#include <asio/awaitable.hpp>

#include "OrvantaMCPService/AppRequest.h"
#include "OrvantaMCPService/AppResponse.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

class AppRequestHandling {
public:
    virtual ~AppRequestHandling() = default;

    // A failure goes back as the `failure` response.
    virtual asio::awaitable<Expected<AppResponse, ServiceError>> handle(AppRequest request) = 0;
};

}  // namespace orvanta
