#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "OrvantaMCPService/ReplyUnwrapping.h"

namespace orvanta {
namespace {

// The rules travel by value into the frame, so a reply may outlive the provider.
asio::awaitable<Expected<AppResponse, ServiceClientError>> reply(std::shared_ptr<const FixtureRules> rules,
                                                                 AppRequest request) {
    FixtureAnswer answer = rules->answer(request);
    switch (answer.behaviour) {
        case FixtureAnswer::Behaviour::reply:
            break;
    }
    if (answer.delay.count() > 0) {
        asio::steady_timer timer(co_await asio::this_coro::executor, answer.delay);
        asio::error_code error;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return unexpected(ServiceClientError::cancelled());
        }
    }
    co_return std::move(answer.reply);
}

}  // namespace

asio::awaitable<Expected<AppResponse, ServiceClientError>> FixtureAppProvider::send(AppRequest request) const {
    return reply(rules_, std::move(request));
}

asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> FixtureAppProvider::apps() {
    co_return unwrapReply(co_await send(AppRequest::apps()), &AppResponse::expectApps);
}

asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> FixtureAppProvider::workflows(
    std::optional<std::string> appID) {
    co_return unwrapReply(co_await send(AppRequest::workflows(std::move(appID))), &AppResponse::expectWorkflows);
}

asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> FixtureAppProvider::runs(
    std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) {
    co_return unwrapReply(co_await send(AppRequest::runs(std::move(appID), std::move(workflowID), dateRange)),
                        &AppResponse::expectRuns);
}

asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> FixtureAppProvider::runDetails(
    std::string appID, std::string workflowID, std::string runID) {
    co_return unwrapReply(co_await send(AppRequest::runDetails(std::move(appID), std::move(workflowID), std::move(runID))),
                        &AppResponse::expectRunDetails);
}

asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> FixtureAppProvider::connectionStatus(
    bool verify) {
    co_return unwrapReply(co_await send(AppRequest::connectionStatus(verify)), &AppResponse::expectConnectionStatus);
}

}  // namespace orvanta
