#include "OrvantaMCPService/AppServiceClient.h"

#include "OrvantaMCPService/ReplyUnwrapping.h"

namespace orvanta {

AppServiceClient::AppServiceClient(asio::any_io_executor executor, std::shared_ptr<const ConnectedAppPeers> peers,
                                   std::shared_ptr<platform::Clock> clock)
    : peers_(std::move(peers)), requests_(std::move(executor), "app", std::move(clock)) {}

bool AppServiceClient::isConnected() const {
    return peers_->latestConnection() != nullptr;
}

asio::awaitable<Expected<AppResponse, ServiceClientError>> AppServiceClient::send(AppRequest request) {
    auto connection = peers_->latestConnection();
    if (!connection) {
        co_return unexpected(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    }
    co_return co_await requests_.send(std::move(connection), request);
}

void AppServiceClient::resolve(RequestID id, ReplyOutcome<AppResponse> result) {
    requests_.resolve(id, std::move(result));
}

}  // namespace orvanta
