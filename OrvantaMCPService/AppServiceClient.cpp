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

void AppServiceClient::resolve(const std::string& id, ReplyOutcome<AppResponse> result) {
    requests_.resolve(id, std::move(result));
}

asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> AppServiceClient::apps() {
    auto request = AppRequest::apps();  // named: see the co_await trap in platform/EventLoop.h
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectApps);
}

asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> AppServiceClient::workflows(
    std::optional<std::string> appID) {
    auto request = AppRequest::workflows(std::move(appID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectWorkflows);
}

asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> AppServiceClient::runs(
    std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) {
    auto request = AppRequest::runs(std::move(appID), std::move(workflowID), dateRange);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRuns);
}

asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> AppServiceClient::runDetails(
    std::string appID, std::string workflowID, std::string runID) {
    auto request = AppRequest::runDetails(std::move(appID), std::move(workflowID), std::move(runID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRunDetails);
}

asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> AppServiceClient::connectionStatus(bool verify) {
    auto request = AppRequest::connectionStatus(verify);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectConnectionStatus);
}

}  // namespace orvanta
