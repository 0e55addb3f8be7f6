#include "OrvantaMCPService/AppServiceClient.h"

#include "OrvantaMCPService/PayloadEnvelope.h"
#include "OrvantaMCPService/RequestTimeout.h"
#include "platform/UUID.h"

namespace orvanta {
namespace {

// The companion's answer unwrapped to the case the request expects.
template <class Value>
Expected<Value, ServiceClientError> unwrapped(Expected<AppResponse, ServiceClientError> reply,
                                              Expected<Value, ServiceError> (AppResponse::*expect)() const) {
    if (!reply) {
        return unexpected(std::move(reply).error());
    }
    auto value = ((*reply).*expect)();
    if (!value) {
        return unexpected(ServiceClientError::service(std::move(value).error()));
    }
    return std::move(*value);
}

ReplyOutcome<AppResponse> replyOutcome(Expected<platform::ServiceMessage, platform::ServiceConnectionError> reply) {
    if (!reply) {
        return unexpected(ServiceClientError::transport(
            ServiceRemoteError{"XPC Mach connection error: " + std::string(platform::describe(reply.error()))}));
    }
    auto response = decodePayload<AppResponse>(reply->body());
    if (!response) {
        return unexpected(ServiceClientError::transport(std::move(response).error()));
    }
    return std::move(*response);
}

}  // namespace

AppServiceClient::AppServiceClient(asio::any_io_executor executor, std::shared_ptr<const ConnectedAppPeers> peers,
                                   std::shared_ptr<platform::Clock> clock)
    : executor_(std::move(executor)), peers_(std::move(peers)), clock_(std::move(clock)) {}

bool AppServiceClient::isConnected() const {
    return peers_->latestConnection() != nullptr;
}

asio::awaitable<Expected<AppResponse, ServiceClientError>> AppServiceClient::send(AppRequest request) {
    auto connection = peers_->latestConnection();
    if (!connection) {
        co_return unexpected(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    }
    platform::ServiceMessage message;
    if (auto encoded = encodePayload(request, message.body()); !encoded) {
        co_return unexpected(ServiceClientError::transport(encoded.error()));
    }
    auto operation = [self = shared_from_this(), connection = std::move(connection), message = std::move(message),
                      id = platform::makeUUIDString()]() mutable {
        return self->awaitReply(std::move(connection), std::move(message), std::move(id));
    };
    co_return co_await withRequestTimeout<AppResponse>("app", serviceRequestTimeout, clock_, std::move(operation));
}

asio::awaitable<ReplyOutcome<AppResponse>> AppServiceClient::awaitReply(
    std::shared_ptr<platform::ServiceConnection> connection, platform::ServiceMessage message, std::string id) {
    auto waiter = std::make_shared<ReplyWaiter<AppResponse>>(executor_);
    pending_.add(id, waiter);  // before the message leaves, so no reply can miss it
    std::weak_ptr<AppServiceClient> client = weak_from_this();
    connection->send(std::move(message), [client, id](auto reply) {
        if (auto self = client.lock()) {
            self->resolve(id, replyOutcome(std::move(reply)));
        }
    });
    auto outcome = co_await waiter->wait();
    pending_.remove(id);  // given up (time-out or cancellation): a later reply finds no entry
    co_return outcome;
}

void AppServiceClient::resolve(const std::string& id, ReplyOutcome<AppResponse> result) {
    pending_.resolve(id, std::move(result));
}

asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> AppServiceClient::apps() {
    co_return unwrapped(co_await send(AppRequest::apps()), &AppResponse::expectApps);
}

asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> AppServiceClient::workflows(
    std::optional<std::string> appID) {
    co_return unwrapped(co_await send(AppRequest::workflows(std::move(appID))), &AppResponse::expectWorkflows);
}

asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> AppServiceClient::runs(
    std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) {
    co_return unwrapped(co_await send(AppRequest::runs(std::move(appID), std::move(workflowID), dateRange)),
                        &AppResponse::expectRuns);
}

asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> AppServiceClient::runDetails(
    std::string appID, std::string workflowID, std::string runID) {
    co_return unwrapped(co_await send(AppRequest::runDetails(std::move(appID), std::move(workflowID), std::move(runID))),
                        &AppResponse::expectRunDetails);
}

asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> AppServiceClient::connectionStatus(bool verify) {
    co_return unwrapped(co_await send(AppRequest::connectionStatus(verify)), &AppResponse::expectConnectionStatus);
}

}  // namespace orvanta
