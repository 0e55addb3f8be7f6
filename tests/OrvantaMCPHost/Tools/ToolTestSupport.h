/*
 * A test sets the reply fields of FakeProviders, drives the tool's coroutine with runToCompletion,
 * then inspects the request logs. Each provider method appends its arguments to its own log and
 * returns the matching reply field unchanged. requestCount totals all five logs, so a test can
 * check how many questions were asked in all.
 */
#pragma once
// Shared helpers for the tool tests: running a coroutine to completion and a
// provider that serves all five questions from canned replies and records
// what it was asked.

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta::testing {

// Runs `awaitable` on a local event loop until it completes. Works for
// results without a default value, which a future can't hold.
template <class T>
T runToCompletion(asio::awaitable<T> awaitable) {
    // A fresh io_context per call keeps each run independent; run() returns once the spawned
    // coroutine has finished.
    asio::io_context context;
    // An optional lets T lack a default constructor. It is filled only when the awaitable
    // completes normally.
    std::optional<T> result;
    std::exception_ptr failure;
    // The completion handler gets a null exception_ptr on success, so failure stays empty in that
    // case.
    asio::co_spawn(
        context, [&]() -> asio::awaitable<void> { result.emplace(co_await std::move(awaitable)); },
        [&](std::exception_ptr exception) { failure = exception; });
    context.run();
    if (failure) {
        // An exception thrown inside the coroutine is rethrown to the caller, so tests see it as
        // an ordinary throw.
        std::rethrow_exception(failure);
    }
    // This is reached only when no failure was captured, which means the coroutine has filled
    // result.
    return std::move(*result);
}

// Holds the arguments of one runs() call. The defaulted equality lets tests compare the whole log
// against the calls they expect.
struct RunsRequest {
    std::optional<std::string> appID;
    std::optional<std::string> workflowID;
    ServiceBuildRunDateRange dateRange;
    friend bool operator==(const RunsRequest&, const RunsRequest&) = default;
};

struct RunDetailsRequest {
    std::string appID;
    std::string workflowID;
    std::string runID;
    friend bool operator==(const RunDetailsRequest&, const RunDetailsRequest&) = default;
};

class FakeProviders final : public AppListProviding,
                            public WorkflowListProviding,
                            public BuildRunListProviding,
                            public BuildRunDetailsProviding,
                            public ConnectionStatusProviding {
public:
    // Each reply starts as an empty success, so a test sets only the replies its tool reads. The
    // same reply is returned on every call.
    Expected<std::vector<ServiceApp>, ServiceClientError> appsReply = std::vector<ServiceApp>{};
    Expected<ServiceWorkflowList, ServiceClientError> workflowsReply = ServiceWorkflowList{};
    Expected<ServiceBuildRunList, ServiceClientError> runsReply = ServiceBuildRunList{};
    Expected<ServiceBuildRunDetails, ServiceClientError> runDetailsReply = ServiceBuildRunDetails{};
    Expected<ServiceConnectionStatus, ServiceClientError> connectionStatusReply = ServiceConnectionStatus{};

    // apps() takes no arguments, so only the number of calls is kept.
    int appsRequests = 0;
    std::vector<std::optional<std::string>> workflowsRequests;
    std::vector<RunsRequest> runsRequests;
    std::vector<RunDetailsRequest> runDetailsRequests;
    std::vector<bool> connectionStatusRequests;

    [[nodiscard]] std::size_t requestCount() const {
        // The counter and the four log sizes are added, so every method call counts exactly once.
        return static_cast<std::size_t>(appsRequests) + workflowsRequests.size() + runsRequests.size() +
               runDetailsRequests.size() + connectionStatusRequests.size();
    }

    asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() override {
        ++appsRequests;
        co_return appsReply;
    }
    asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(
        std::optional<std::string> appID) override {
        workflowsRequests.push_back(std::move(appID));
        co_return workflowsReply;
    }
    asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(
        std::optional<std::string> appID, std::optional<std::string> workflowID,
        ServiceBuildRunDateRange dateRange) override {
        runsRequests.push_back({std::move(appID), std::move(workflowID), dateRange});
        co_return runsReply;
    }
    asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(
        std::string appID, std::string workflowID, std::string runID) override {
        runDetailsRequests.push_back({std::move(appID), std::move(workflowID), std::move(runID)});
        co_return runDetailsReply;
    }
    asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool verify) override {
        connectionStatusRequests.push_back(verify);
        co_return connectionStatusReply;
    }
};

// The failure a provider returns when no companion application is connected.
inline ServiceClientError appUnavailable() {
    return ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running"));
}

}  // namespace orvanta::testing
