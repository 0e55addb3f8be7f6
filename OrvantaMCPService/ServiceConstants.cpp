#include "OrvantaMCPService/ServiceConstants.h"

namespace orvanta {

std::string ServiceConstants::makePeerCodeSigningRequirement(std::string_view team, std::string_view bundleIdentifier) {
    // Leaf OIDs: Apple's markers for App Store (…6.1.9) and TestFlight (…6.1.25.1) builds.
    std::string requirement = "anchor apple generic and (certificate leaf[subject.OU] = \"";
    requirement += team;
    requirement +=
        "\" or ((certificate leaf[field.1.2.840.113635.100.6.1.9] exists or "
        "certificate leaf[field.1.2.840.113635.100.6.1.25.1] exists) and identifier \"";
    requirement += bundleIdentifier;
    requirement += "\"))";
    return requirement;
}

}  // namespace orvanta
