#pragma once
// The sources of the five tools, one small interface each, so a tool depends
// only on the question it asks.

#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPService/Records/ServiceApp.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDateRange.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/Records/ServiceBuildRunList.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceConnectionStatus.h"
#include "OrvantaMCPService/Records/ServiceWorkflowList.h"
#include "platform/Expected.h"

namespace orvanta {

// The source of the list_apps tool: every app the companion application knows, in its order.
class AppListProviding {
public:
    virtual ~AppListProviding() = default;
    virtual asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() = 0;
};

// The source of the list_workflows tool: the workflows of one app, or of every
// app when `appID` is absent, with the apps whose workflows failed to load.
class WorkflowListProviding {
public:
    virtual ~WorkflowListProviding() = default;
    virtual asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(
        std::optional<std::string> appID) = 0;
};

// The source of the list_runs tool: runs newest first, narrowed by the
// companion application to an app, a workflow and a date range.
class BuildRunListProviding {
public:
    virtual ~BuildRunListProviding() = default;
    virtual asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(
        std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) = 0;
};

// The source of the run_details tool: one run in full. Finding the run, and
// failing when there is none, is the companion application's work.
class BuildRunDetailsProviding {
public:
    virtual ~BuildRunDetailsProviding() = default;
    virtual asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(
        std::string appID, std::string workflowID, std::string runID) = 0;
};

// The source of the connection_status tool. `verify` asks the companion
// application to probe the build service with its stored key as well.
class ConnectionStatusProviding {
public:
    virtual ~ConnectionStatusProviding() = default;
    virtual asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool verify) = 0;
};

}  // namespace orvanta
