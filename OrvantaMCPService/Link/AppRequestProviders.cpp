/*
 * Each of the five tool providers builds its AppRequest, hands it to the pure virtual send() that
 * a subclass supplies, and unwraps the reply with the AppResponse expectation matching that
 * request. So the only thing that differs between providers is how send() delivers the request.
 * Every request is made a named local before it is awaited.
 */
#include "OrvantaMCPService/Link/AppRequestProviders.h"

#include "OrvantaMCPService/Records/ResponseExpectation.h"

namespace orvanta {

asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> AppRequestProviders::apps() {
    auto request = AppRequest::apps();  // named: see the co_await trap in platform/EventLoop.h
    // The subclass's send() decides how the request travels and what error comes back when it
    // cannot.
    auto reply = co_await send(std::move(request));
    // unwrapReply, from ResponseExpectation.h, is given the reply together with the AppResponse
    // member that checks it holds this request's case.
    co_return unwrapReply(std::move(reply), &AppResponse::expectApps);
}

asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> AppRequestProviders::workflows(
    std::optional<std::string> appID) {
    auto request = AppRequest::workflows(std::move(appID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectWorkflows);
}

asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> AppRequestProviders::runs(
    std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) {
    auto request = AppRequest::runs(std::move(appID), std::move(workflowID), dateRange);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRuns);
}

asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> AppRequestProviders::runDetails(
    std::string appID, std::string workflowID, std::string runID) {
    auto request = AppRequest::runDetails(std::move(appID), std::move(workflowID), std::move(runID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRunDetails);
}

asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> AppRequestProviders::connectionStatus(
    bool verify) {
    auto request = AppRequest::connectionStatus(verify);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectConnectionStatus);
}

}  // namespace orvanta
