/*
 * Builds and renders the three cases of the call error. The user's sentence comes from the wrapped
 * error's own text, while the description text and the case name go to the shared companion
 * helpers.
 */
#include "OrvantaMCPService/Records/ServiceClientError.h"

#include "OrvantaMCPService/Records/DescriptionText.h"

namespace orvanta {

ServiceClientError ServiceClientError::service(ServiceError error) { return {Service{std::move(error)}}; }
ServiceClientError ServiceClientError::transport(ServiceRemoteError error) { return {Transport{std::move(error)}}; }
ServiceClientError ServiceClientError::cancelled() { return {Cancelled{}}; }

// std::visit requires an overload in Sentence for every variant alternative, so adding a case to
// `value` will not compile until Sentence handles it.
std::string ServiceClientError::errorDescription() const {
    struct Sentence {
        std::string operator()(const Service& value) const { return value.error.displayMessage(); }
        std::string operator()(const Transport& value) const { return value.error.errorDescription(); }
        std::string operator()(const Cancelled&) const { return "The request was cancelled."; }
    };
    return std::visit(Sentence{}, value);
}

std::string ServiceClientError::descriptionText() const { return companion::descriptionText(*this); }

std::string_view ServiceClientError::caseName() const { return companion::caseNameOf(*this); }

}  // namespace orvanta
