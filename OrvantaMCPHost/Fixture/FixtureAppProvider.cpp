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
    if (answer.behaviour == FixtureAnswer::Behaviour::disconnect) {
        // What the live link reports when the companion drops mid-request.
        co_return unexpected(
            ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: Connection invalid"}));
    }
    const bool hangs = answer.behaviour == FixtureAnswer::Behaviour::hang;  // until the caller gives up
    if (hangs || answer.delay.count() > 0) {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        if (hangs) {
            timer.expires_at(asio::steady_timer::time_point::max());
        } else {
            timer.expires_after(answer.delay);
        }
        asio::error_code error;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || hangs) {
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
    auto request = AppRequest::apps();  // named: see the co_await trap in platform/EventLoop.h
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectApps);
}

asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> FixtureAppProvider::workflows(
    std::optional<std::string> appID) {
    auto request = AppRequest::workflows(std::move(appID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectWorkflows);
}

asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> FixtureAppProvider::runs(
    std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) {
    auto request = AppRequest::runs(std::move(appID), std::move(workflowID), dateRange);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRuns);
}

asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> FixtureAppProvider::runDetails(
    std::string appID, std::string workflowID, std::string runID) {
    auto request = AppRequest::runDetails(std::move(appID), std::move(workflowID), std::move(runID));
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectRunDetails);
}

asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> FixtureAppProvider::connectionStatus(
    bool verify) {
    auto request = AppRequest::connectionStatus(verify);
    auto reply = co_await send(std::move(request));
    co_return unwrapReply(std::move(reply), &AppResponse::expectConnectionStatus);
}

}  // namespace orvanta
