#pragma once
// Workflows, with the apps whose workflows failed to load so that a partial
// list can be told from a complete one.

#include <vector>

#include "OrvantaMCPService/Records/ServiceAppFailure.h"
#include "OrvantaMCPService/Records/ServiceWorkflow.h"

namespace orvanta {

struct ServiceWorkflowList {
    std::vector<ServiceWorkflow> workflows;
    std::vector<ServiceAppFailure> failures;

    friend bool operator==(const ServiceWorkflowList&, const ServiceWorkflowList&) = default;
};

}  // namespace orvanta
