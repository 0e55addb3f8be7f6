/*
 * Orders two manifest entries by version text, and by build only when the version texts match
 * exactly.
 */
#include "OrvantaMCPService/Versions/MCPServerVersion.h"

#include "OrvantaMCPService/Versions/VersionOrdering.h"

namespace orvanta {

bool MCPServerVersion::isNewer(const MCPServerVersion& other) const {
    if (version == other.version) {
        return VersionOrdering::isNewer(build, other.build);
    }
    return VersionOrdering::isNewer(version, other.version);
}

}  // namespace orvanta
