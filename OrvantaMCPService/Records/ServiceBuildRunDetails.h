#pragma once
// One build run in full: the run, its commits and its steps.

#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPService/Records/ServiceBuildAction.h"
#include "OrvantaMCPService/Records/ServiceBuildRun.h"
#include "platform/Date.h"

namespace orvanta {

struct ServiceBuildRunDetails {
    // Every field absent is still a commit, distinct from no commit.
    struct Commit {
        std::optional<std::string> commitSHA;
        std::optional<std::string> message;
        std::optional<std::string> webURL;
        std::optional<std::string> authorName;
        std::optional<std::string> committerName;

        friend bool operator==(const Commit&, const Commit&) = default;
    };

    ServiceBuildRun run;
    std::optional<Date> createdDate;
    std::optional<std::string> gitReferenceID;
    std::optional<Commit> sourceCommit;
    std::optional<Commit> destinationCommit;
    std::vector<ServiceBuildAction> actions;
    std::optional<std::string> actionsFailureMessage;  // why `actions` is empty, when it failed to load

    friend bool operator==(const ServiceBuildRunDetails&, const ServiceBuildRunDetails&) = default;
};

}  // namespace orvanta
