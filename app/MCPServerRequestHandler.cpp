/*
 * Answers a request by its variant case. An echo returns its message. A port move awaits the
 * controller's rebind and reports the bound port and whether it fell back. An endpoint probe reads
 * the current binding. Any other case gets a failure reply naming it.
 */
#include "app/MCPServerRequestHandler.h"

namespace orvanta {

MCPServerRequestHandler::MCPServerRequestHandler(std::shared_ptr<MCPEndpointController> endpoint)
    : endpoint_(std::move(endpoint)) {}

asio::awaitable<Expected<ServiceResponse, ServiceError>> MCPServerRequestHandler::handle(ServiceRequest request) {
    if (const auto* echo = std::get_if<ServiceRequest::Echo>(&request.value)) {
        co_return ServiceResponse::echo(echo->message);
    }
    if (const auto* move = std::get_if<ServiceRequest::SetHTTPPort>(&request.value)) {
        const auto binding = co_await endpoint_->rebind(move->port);
        if (!binding) {
            // The rebind's error is returned as it is.
            co_return unexpected(binding.error());
        }
        co_return ServiceResponse::httpEndpoint(binding->port, binding->didFallBack);
    }
    if (request.is<ServiceRequest::HTTPEndpoint>()) {
        const auto& binding = endpoint_->binding();
        if (!binding) {
            // No binding means nothing listens yet, or the last bind failed.
            co_return unexpected(ServiceError::message(std::string(MCPEndpointController::notListeningMessage)));
        }
        co_return ServiceResponse::httpEndpoint(binding->port, binding->didFallBack);
    }
    // ping, registerApp and serverInfo: the listener answers them itself.
    co_return ServiceResponse::failure(ServiceError::unsupportedRequest(std::string(request.caseName())));
}

asio::awaitable<void> MCPServerRequestHandler::peerDidDisconnect() {
    co_return;
}

}  // namespace orvanta
