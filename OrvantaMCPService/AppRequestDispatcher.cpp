/*
 * Answers one request: ping at once, anything else through the shared handler, with a handler
 * error turned into a failure response. dispatch then sends that response as the reply to the
 * message that carried the request.
 */
#include "OrvantaMCPService/AppRequestDispatcher.h"

#include "OrvantaMCPService/ServicePeer.h"

namespace orvanta {

asio::awaitable<AppResponse> AppRequestDispatcher::respond(AppRequest request) const {
    if (request.is<AppRequest::Ping>()) {
        co_return AppResponse::ok();
    }
    auto response = co_await handler->handle(std::move(request));
    if (!response) {
        co_return AppResponse::failure(std::move(response).error());
    }
    co_return std::move(*response);
}

asio::awaitable<void> AppRequestDispatcher::dispatch(AppRequest request, platform::ServiceMessage replyingTo) const {
    const auto response = co_await respond(std::move(request));
    replyTo(replyingTo, response);
}

}  // namespace orvanta
