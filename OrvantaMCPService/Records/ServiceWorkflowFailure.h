#pragma once
// A workflow whose build runs the companion application failed to fetch.

#include <string>

namespace orvanta {

struct ServiceWorkflowFailure {
    std::string appID;
    std::string appName;
    std::string workflowID;
    std::string workflowName;
    std::string message;

    friend bool operator==(const ServiceWorkflowFailure&, const ServiceWorkflowFailure&) = default;
};

}  // namespace orvanta
