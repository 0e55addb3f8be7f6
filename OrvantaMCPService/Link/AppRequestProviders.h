#pragma once
// The five tool providers answered the one way the companion answers them:
// send one AppRequest, unwrap the reply to the case the request expects. The
// live client and the fixture provider differ only in how they send.

#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class AppRequestProviders : public AppListProviding,
                            public WorkflowListProviding,
                            public BuildRunListProviding,
                            public BuildRunDetailsProviding,
                            public ConnectionStatusProviding {
public:
    // The companion's reply to one request, as received.
    [[nodiscard]] virtual asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest request) = 0;

    asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() final;
    asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(
        std::optional<std::string> appID) final;
    asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(
        std::optional<std::string> appID, std::optional<std::string> workflowID,
        ServiceBuildRunDateRange dateRange) final;
    asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(
        std::string appID, std::string workflowID, std::string runID) final;
    asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool verify) final;
};

}  // namespace orvanta
