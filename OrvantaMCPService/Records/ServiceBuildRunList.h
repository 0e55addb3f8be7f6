#pragma once
// Build runs, newest first as the companion sends them, with the workflows
// whose runs failed to load.

#include <vector>

#include "OrvantaMCPService/Records/ServiceBuildRun.h"
#include "OrvantaMCPService/Records/ServiceWorkflowFailure.h"

namespace orvanta {

struct ServiceBuildRunList {
    std::vector<ServiceBuildRun> runs;
    std::vector<ServiceWorkflowFailure> failures;

    friend bool operator==(const ServiceBuildRunList&, const ServiceBuildRunList&) = default;
};

}  // namespace orvanta
