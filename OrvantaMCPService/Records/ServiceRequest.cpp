/*
 * Builds each request case by placing one case struct in the request's variant. The case name and
 * description text come from the shared companion helpers.
 */
#include "OrvantaMCPService/Records/ServiceRequest.h"

#include "OrvantaMCPService/Records/DescriptionText.h"

namespace orvanta {

ServiceRequest ServiceRequest::ping() { return {Ping{}}; }
ServiceRequest ServiceRequest::registerApp() { return {RegisterApp{}}; }
ServiceRequest ServiceRequest::serverInfo() { return {ServerInfo{}}; }
ServiceRequest ServiceRequest::echo(std::string message) { return {Echo{std::move(message)}}; }
ServiceRequest ServiceRequest::httpEndpoint() { return {HTTPEndpoint{}}; }
// The port is stored exactly as given; ServiceConstants::isValidPort is what tests the 1 to 65535
// range.
ServiceRequest ServiceRequest::setHTTPPort(std::int64_t port) { return {SetHTTPPort{port}}; }

std::string_view ServiceRequest::caseName() const { return companion::caseNameOf(*this); }

std::string ServiceRequest::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
