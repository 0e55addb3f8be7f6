#pragma once
// A stand-in companion application for tests and the test server: serves
// the five tool questions from fixture rules, through the same request and
// reply records and the same reply unwrapping as the live link.

#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPHost/Fixture/FixtureRules.h"
#include "OrvantaMCPService/AppListProviding.h"
#include "OrvantaMCPService/BuildRunDetailsProviding.h"
#include "OrvantaMCPService/BuildRunListProviding.h"
#include "OrvantaMCPService/ConnectionStatusProviding.h"
#include "OrvantaMCPService/WorkflowListProviding.h"

namespace orvanta {

class FixtureAppProvider final : public AppListProviding,
                                 public WorkflowListProviding,
                                 public BuildRunListProviding,
                                 public BuildRunDetailsProviding,
                                 public ConnectionStatusProviding {
public:
    explicit FixtureAppProvider(FixtureRules rules) : rules_(std::make_shared<const FixtureRules>(std::move(rules))) {}

    asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() override;
    asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(
        std::optional<std::string> appID) override;
    asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(
        std::optional<std::string> appID, std::optional<std::string> workflowID,
        ServiceBuildRunDateRange dateRange) override;
    asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(
        std::string appID, std::string workflowID, std::string runID) override;
    asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool verify) override;

    // The reply to one request, after the rule's delay on a timer of the
    // awaiting coroutine's executor. A cancelled wait is `cancelled`.
    [[nodiscard]] asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest request) const;

private:
    std::shared_ptr<const FixtureRules> rules_;
};

}  // namespace orvanta
