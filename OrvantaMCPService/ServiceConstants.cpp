/*
 * Forwards the peer code-signing requirement for a team and bundle identifier to the platform's
 * builder.
 */
#include "OrvantaMCPService/ServiceConstants.h"

#include "platform/service/PeerRequirement.h"

namespace orvanta {

std::string ServiceConstants::makePeerCodeSigningRequirement(std::string_view team, std::string_view bundleIdentifier) {
    return platform::codeSigningRequirement(team, bundleIdentifier);
}

}  // namespace orvanta
