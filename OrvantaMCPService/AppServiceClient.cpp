/*
 * Sends requests over the newest companion connection, and hands each reply back by finding the
 * peer whose pending table holds the request id.
 */
#include "OrvantaMCPService/AppServiceClient.h"

namespace orvanta {

asio::awaitable<Expected<AppResponse, ServiceClientError>> AppServiceClient::send(AppRequest request) {
    auto connection = peers_->latestConnection();
    // Without a companion connection nothing is sent, and the caller gets appUnavailable.
    if (!connection) {
        co_return unexpected(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    }
    co_return co_await connection->send(std::move(request));
}

void AppServiceClient::resolve(RequestID id, ReplyOutcome<AppResponse> result) {
    for (const auto& peer : peers_->peers()) {
        // The first peer holding the id takes the reply.
        if (peer.connection->pending().contains(id)) {
            peer.connection->pending().resolve(id, std::move(result));
            return;
        }
    }
}

std::size_t AppServiceClient::pendingCount() const {
    std::size_t count = 0;
    for (const auto& peer : peers_->peers()) {
        count += peer.connection->pending().size();
    }
    return count;
}

}  // namespace orvanta
