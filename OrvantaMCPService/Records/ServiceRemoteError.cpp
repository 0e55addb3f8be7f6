/*
 * Writes a remote error out through the shared companion description helper.
 */
#include "OrvantaMCPService/Records/ServiceRemoteError.h"

#include "OrvantaMCPService/Records/DescriptionText.h"

namespace orvanta {

std::string ServiceRemoteError::descriptionText() const { return companion::descriptionText(*this); }

}  // namespace orvanta
