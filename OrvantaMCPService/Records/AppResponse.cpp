/*
 * Builds each AppResponse case through a factory and unwraps replies into Expected results by
 * handing the wanted case type and its member pointer to the companion expect helpers. Each name
 * string passed there matches that case's entry in Cases<AppResponse>::names.
 */
#include "OrvantaMCPService/Records/AppResponse.h"

#include "OrvantaMCPService/Records/DescriptionText.h"
#include "OrvantaMCPService/Records/ResponseExpectation.h"

namespace orvanta {

AppResponse AppResponse::ok() { return {Ok{}}; }
AppResponse AppResponse::apps(std::vector<ServiceApp> apps) { return {Apps{std::move(apps)}}; }
AppResponse AppResponse::workflows(ServiceWorkflowList list) { return {Workflows{std::move(list)}}; }
AppResponse AppResponse::runs(ServiceBuildRunList list) { return {Runs{std::move(list)}}; }
AppResponse AppResponse::runDetails(ServiceBuildRunDetails details) { return {RunDetails{std::move(details)}}; }
AppResponse AppResponse::connectionStatus(ServiceConnectionStatus status) {
    return {ConnectionStatus{std::move(status)}};
}
AppResponse AppResponse::failure(ServiceError error) { return {Failure{std::move(error)}}; }

// Ok carries no value, so expectEmpty is given only the case type to test for, and the result type
// has no value to return.
Expected<void, ServiceError> AppResponse::expectOK() const {
    return companion::expectEmpty<Ok>(*this, "ok");
}

// Chosen for an lvalue reply; the && overload below is picked for a temporary or std::move'd reply
// instead.
Expected<std::vector<ServiceApp>, ServiceError> AppResponse::expectApps() const& {
    return companion::expectValue(*this, "apps", &Apps::apps);
}
// Reached only on an rvalue, e.g. std::move(response).expectApps() or a reply returned by value;
// the reply is forwarded as an rvalue and should not be read afterwards.
Expected<std::vector<ServiceApp>, ServiceError> AppResponse::expectApps() && {
    return companion::expectValue(std::move(*this), "apps", &Apps::apps);
}

Expected<ServiceWorkflowList, ServiceError> AppResponse::expectWorkflows() const& {
    return companion::expectValue(*this, "workflows", &Workflows::list);
}
Expected<ServiceWorkflowList, ServiceError> AppResponse::expectWorkflows() && {
    return companion::expectValue(std::move(*this), "workflows", &Workflows::list);
}

Expected<ServiceBuildRunList, ServiceError> AppResponse::expectRuns() const& {
    return companion::expectValue(*this, "runs", &Runs::list);
}
Expected<ServiceBuildRunList, ServiceError> AppResponse::expectRuns() && {
    return companion::expectValue(std::move(*this), "runs", &Runs::list);
}

Expected<ServiceBuildRunDetails, ServiceError> AppResponse::expectRunDetails() const& {
    return companion::expectValue(*this, "runDetails", &RunDetails::details);
}
Expected<ServiceBuildRunDetails, ServiceError> AppResponse::expectRunDetails() && {
    return companion::expectValue(std::move(*this), "runDetails", &RunDetails::details);
}

Expected<ServiceConnectionStatus, ServiceError> AppResponse::expectConnectionStatus() const& {
    return companion::expectValue(*this, "connectionStatus", &ConnectionStatus::status);
}
Expected<ServiceConnectionStatus, ServiceError> AppResponse::expectConnectionStatus() && {
    return companion::expectValue(std::move(*this), "connectionStatus", &ConnectionStatus::status);
}

// Same lookup as AppRequest: value.index() into Cases<AppResponse>::names, so a reply built by
// failure(...) holds alternative 6 and gives "failure".
std::string_view AppResponse::caseName() const { return companion::caseNameOf(*this); }

std::string AppResponse::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
