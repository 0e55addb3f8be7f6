/*
 * Builds each AppRequest case through a named factory and forwards naming and description text to
 * the shared companion helpers, which find the case from the variant's index.
 */
#include "OrvantaMCPService/Records/AppRequest.h"

#include "OrvantaMCPService/Records/DescriptionText.h"

namespace orvanta {

AppRequest AppRequest::ping() { return {Ping{}}; }
AppRequest AppRequest::apps() { return {Apps{}}; }
AppRequest AppRequest::workflows(std::optional<std::string> appID) { return {Workflows{std::move(appID)}}; }

AppRequest AppRequest::runs(std::optional<std::string> appID, std::optional<std::string> workflowID,
                            ServiceBuildRunDateRange dateRange) {
    return {Runs{std::move(appID), std::move(workflowID), dateRange}};
}

AppRequest AppRequest::runDetails(std::string appID, std::string workflowID, std::string runID) {
    return {RunDetails{std::move(appID), std::move(workflowID), std::move(runID)}};
}

AppRequest AppRequest::connectionStatus(bool verify) { return {ConnectionStatus{verify}}; }

// caseNameOf indexes Cases<AppRequest>::names by value.index(), so a request made by runs(...)
// holds alternative 3 and gives "runs".
std::string_view AppRequest::caseName() const { return companion::caseNameOf(*this); }

std::string AppRequest::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
