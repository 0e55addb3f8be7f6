/*
 * Describes a remote error by delegating to the shared companion description formatter.
 */
#include "OrvantaMCPService/ServiceRemoteError.h"

#include "OrvantaMCPService/DescriptionText.h"

namespace orvanta {

std::string ServiceRemoteError::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
