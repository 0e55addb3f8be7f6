/*
 * Builds each response case through named constructors and reads a case back through the expect
 * methods. Each expect pair shares two helpers: the const& overload copies the value out, and the
 * && overload moves it out of the response's variant. A caller done with a response can therefore
 * take a long list without copying it. Both helpers let companion::expectCase decide whether the
 * wanted case is present, and they pass its error through unchanged.
 */
#include "OrvantaMCPService/AppResponse.h"

#include "OrvantaMCPService/DescriptionText.h"
#include "OrvantaMCPService/ResponseExpectation.h"

namespace orvanta {

namespace {

// The value of the expected case, copied out of the reply.
template <class Case, class Value>
Expected<Value, ServiceError> expectValue(const AppResponse& response, std::string_view name,
                                          Value Case::*member) {
    // found holds a pointer to the case, so ->* below copies the member into the returned
    // Expected.
    auto found = companion::expectCase<Case>(response, name);
    if (!found) {
        return unexpected(std::move(found).error());
    }
    return (*found)->*member;
}

// The value of the expected case, moved out of the reply.
template <class Case, class Value>
Expected<Value, ServiceError> takeValue(AppResponse&& response, std::string_view name, Value Case::*member) {
    // response is an lvalue here, so expectCase only checks it; the member is then moved out of
    // the variant, which leaves the response's value moved-from.
    if (auto found = companion::expectCase<Case>(response, name); !found) {
        return unexpected(std::move(found).error());
    }
    return std::move(std::get<Case>(response.value).*member);
}

}  // namespace

// Each constructor wraps its value in the matching case; ok and failure are the two the dispatcher
// builds itself.
AppResponse AppResponse::ok() { return {Ok{}}; }
AppResponse AppResponse::apps(std::vector<ServiceApp> apps) { return {Apps{std::move(apps)}}; }
AppResponse AppResponse::workflows(ServiceWorkflowList list) { return {Workflows{std::move(list)}}; }
AppResponse AppResponse::runs(ServiceBuildRunList list) { return {Runs{std::move(list)}}; }
AppResponse AppResponse::runDetails(ServiceBuildRunDetails details) { return {RunDetails{std::move(details)}}; }
AppResponse AppResponse::connectionStatus(ServiceConnectionStatus status) {
    return {ConnectionStatus{std::move(status)}};
}
AppResponse AppResponse::failure(ServiceError error) { return {Failure{std::move(error)}}; }

// ok carries no value, so only the case is checked and an empty success is returned.
Expected<void, ServiceError> AppResponse::expectOK() const {
    auto found = companion::expectCase<Ok>(*this, "ok");
    if (!found) {
        return unexpected(std::move(found).error());
    }
    return {};
}

Expected<std::vector<ServiceApp>, ServiceError> AppResponse::expectApps() const& {
    return expectValue(*this, "apps", &Apps::apps);
}
Expected<std::vector<ServiceApp>, ServiceError> AppResponse::expectApps() && {
    return takeValue(std::move(*this), "apps", &Apps::apps);
}

Expected<ServiceWorkflowList, ServiceError> AppResponse::expectWorkflows() const& {
    return expectValue(*this, "workflows", &Workflows::list);
}
Expected<ServiceWorkflowList, ServiceError> AppResponse::expectWorkflows() && {
    return takeValue(std::move(*this), "workflows", &Workflows::list);
}

Expected<ServiceBuildRunList, ServiceError> AppResponse::expectRuns() const& {
    return expectValue(*this, "runs", &Runs::list);
}
Expected<ServiceBuildRunList, ServiceError> AppResponse::expectRuns() && {
    return takeValue(std::move(*this), "runs", &Runs::list);
}

Expected<ServiceBuildRunDetails, ServiceError> AppResponse::expectRunDetails() const& {
    return expectValue(*this, "runDetails", &RunDetails::details);
}
Expected<ServiceBuildRunDetails, ServiceError> AppResponse::expectRunDetails() && {
    return takeValue(std::move(*this), "runDetails", &RunDetails::details);
}

Expected<ServiceConnectionStatus, ServiceError> AppResponse::expectConnectionStatus() const& {
    return expectValue(*this, "connectionStatus", &ConnectionStatus::status);
}
Expected<ServiceConnectionStatus, ServiceError> AppResponse::expectConnectionStatus() && {
    return takeValue(std::move(*this), "connectionStatus", &ConnectionStatus::status);
}

// The name of the case held, from the same case-name lookup the companion encoder uses.
std::string_view AppResponse::caseName() const { return companion::caseNameOf(*this); }

std::string AppResponse::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
