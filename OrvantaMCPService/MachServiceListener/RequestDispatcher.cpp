/*
 * Answers a companion's request. Ping and registration get ok, server info gets the bundle
 * version, and everything else goes to the application's handler, whose failure becomes a failure
 * response. dispatch awaits that answer and only then replies to the carrying message.
 */
#include "OrvantaMCPService/MachServiceListener/RequestDispatcher.h"

#include "OrvantaMCPService/ServicePeer.h"
#include "platform/InfoDictionary.h"

namespace orvanta {

asio::awaitable<ServiceResponse> RequestDispatcher::respond(ServiceRequest request) const {
    if (request.is<ServiceRequest::Ping>() || request.is<ServiceRequest::RegisterApp>()) {
        co_return ServiceResponse::ok();  // a registration was recorded when the message arrived
    }
    if (request.is<ServiceRequest::ServerInfo>()) {
        // Missing version string: the reply carries an empty version rather than failing.
        co_return ServiceResponse::serverInfo(platform::mainBundleString("CFBundleShortVersionString").value_or(""));
    }
    auto response = co_await handler->handle(std::move(request));
    if (!response) {
        co_return ServiceResponse::failure(std::move(response).error());
    }
    co_return std::move(*response);
}

asio::awaitable<void> RequestDispatcher::dispatch(ServiceRequest request, platform::ServiceMessage replyingTo) const {
    const auto response = co_await respond(std::move(request));
    replyTo(replyingTo, response);
}

}  // namespace orvanta
