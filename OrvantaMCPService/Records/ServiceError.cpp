/*
 * Builds the companion's own error cases and folds foreign errors into them. Each case renders one
 * user-facing sentence through a visitor. Description text and case name go to the shared
 * companion helpers.
 */
#include "OrvantaMCPService/Records/ServiceError.h"

#include "OrvantaMCPService/Records/CodingError.h"
#include "OrvantaMCPService/Records/DescriptionText.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceRemoteError.h"

namespace orvanta {

ServiceError ServiceError::message(std::string text) { return {Message{std::move(text)}}; }
ServiceError ServiceError::unsupportedRequest(std::string request) { return {UnsupportedRequest{std::move(request)}}; }
ServiceError ServiceError::signedOut() { return {SignedOut{}}; }
ServiceError ServiceError::locked() { return {Locked{}}; }
ServiceError ServiceError::appUnavailable(std::string detail) { return {AppUnavailable{std::move(detail)}}; }

// Returns a copy unchanged, so wrapping an error twice never nests it.
ServiceError ServiceError::wrapping(const ServiceError& error) { return error; }
// Uses the description text, not the user sentence. A peer error inside a client error is
// therefore flattened into message text, and is<SignedOut>() no longer matches it.
ServiceError ServiceError::wrapping(const ServiceClientError& error) { return message(error.descriptionText()); }
ServiceError ServiceError::wrapping(const ServiceRemoteError& error) { return message(error.descriptionText()); }
ServiceError ServiceError::wrapping(const CodingError& error) { return message(error.descriptionText()); }
// The text comes from the error code's category, through message().
ServiceError ServiceError::wrapping(const std::error_code& error) { return message(error.message()); }
ServiceError ServiceError::wrapping(std::string_view description) { return message(std::string(description)); }

// Each alternative needs an overload in Sentence, or std::visit will not compile.
std::string ServiceError::displayMessage() const {
    struct Sentence {
        std::string operator()(const Message& value) const { return value.text; }
        std::string operator()(const UnsupportedRequest& value) const {
            // For example, unsupportedRequest("ping") reads "The installed MCP server doesn't
            // support ping."
            return "The installed MCP server doesn't support " + value.request + ".";
        }
        std::string operator()(const SignedOut&) const { return "No App Store Connect credentials are stored in Orvanta."; }
        std::string operator()(const Locked&) const { return "Orvanta is locked. Open it and unlock to continue."; }
        // For example, appUnavailable("no reply") reads "Orvanta isn't reachable: no reply".
        std::string operator()(const AppUnavailable& value) const { return "Orvanta isn't reachable: " + value.detail; }
    };
    return std::visit(Sentence{}, value);
}

std::string ServiceError::descriptionText() const { return companion::descriptionText(*this); }

std::string_view ServiceError::caseName() const { return companion::caseNameOf(*this); }

}  // namespace orvanta
