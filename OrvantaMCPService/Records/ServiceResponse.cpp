/*
 * Builds each response case by brace-initialising the variant, and unwraps replies by handing off
 * to the companion helpers. Each helper gets the case's name for the mismatch message and, for
 * single-value cases, a pointer to the member to return. `expectHTTPEndpoint` uses the lower-level
 * case lookup instead, because its case carries two fields and is returned whole.
 */
#include "OrvantaMCPService/Records/ServiceResponse.h"

#include "OrvantaMCPService/Records/DescriptionText.h"
#include "OrvantaMCPService/Records/ResponseExpectation.h"

namespace orvanta {

ServiceResponse ServiceResponse::ok() { return {Ok{}}; }
ServiceResponse ServiceResponse::serverInfo(std::string version) { return {ServerInfo{std::move(version)}}; }
ServiceResponse ServiceResponse::echo(std::string message) { return {Echo{std::move(message)}}; }
ServiceResponse ServiceResponse::httpEndpoint(std::int64_t port, bool didFallBack) { return {HTTPEndpoint{port, didFallBack}}; }
ServiceResponse ServiceResponse::failure(ServiceError error) { return {Failure{std::move(error)}}; }

Expected<void, ServiceError> ServiceResponse::expectOK() const {
    return companion::expectEmpty<Ok>(*this, "ok");
}

Expected<std::string, ServiceError> ServiceResponse::expectServerInfo() const {
    return companion::expectValue(*this, "serverInfo", &ServerInfo::version);
}

Expected<std::string, ServiceError> ServiceResponse::expectEcho() const {
    return companion::expectValue(*this, "echo", &Echo::message);
}

Expected<ServiceResponse::HTTPEndpoint, ServiceError> ServiceResponse::expectHTTPEndpoint() const {
    // `found` holds either the peer's error (a failure, or a message naming the wrong case) or the
    // held endpoint. The error is passed on unchanged.
    auto found = companion::expectCase<HTTPEndpoint>(*this, "httpEndpoint");
    if (!found) {
        return unexpected(std::move(found).error());
    }
    // The first dereference unwraps the Expected and the second reaches the endpoint it refers to.
    return **found;
}

std::string_view ServiceResponse::caseName() const { return companion::caseNameOf(*this); }

std::string ServiceResponse::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
