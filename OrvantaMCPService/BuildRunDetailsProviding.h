#pragma once
// The source of the run_details tool: one run in full. Finding the run, and
// failing when there is none, is the companion application's work.

#include <asio/awaitable.hpp>

#include <string>

#include "OrvantaMCPService/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

class BuildRunDetailsProviding {
public:
    virtual ~BuildRunDetailsProviding() = default;
    virtual asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(
        std::string appID, std::string workflowID, std::string runID) = 0;
};

}  // namespace orvanta
