#include "OrvantaMCPService/Link/AppServiceClient.h"

namespace orvanta {

asio::awaitable<Expected<AppResponse, ServiceClientError>> AppServiceClient::send(AppRequest request) {
    if (auto connection = peers_->latestConnection()) {
        // Handed on, not awaited in a frame of ours that would move the reply
        // once more; the caller awaits it at once, while the table holds the peer.
        return connection->send(std::move(request));
    }
    return []() -> asio::awaitable<Expected<AppResponse, ServiceClientError>> {
        co_return unexpected(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    }();
}

void AppServiceClient::resolve(RequestID id, ReplyOutcome<AppResponse> result) {
    for (const auto& peer : peers_->peers()) {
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
