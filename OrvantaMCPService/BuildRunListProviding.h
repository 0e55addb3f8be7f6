#pragma once
// The source of the list_runs tool: runs newest first, narrowed by the
// companion application to an app, a workflow and a date range.

#include <asio/awaitable.hpp>

#include <optional>
#include <string>

#include "OrvantaMCPService/ServiceBuildRunDateRange.h"
#include "OrvantaMCPService/ServiceBuildRunList.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

class BuildRunListProviding {
public:
    virtual ~BuildRunListProviding() = default;
    virtual asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(
        std::optional<std::string> appID, std::optional<std::string> workflowID, ServiceBuildRunDateRange dateRange) = 0;
};

}  // namespace orvanta
