/*
 * Builds the sentence users read for an installer error from its kind and detail.
 */
#include "OrvantaMCPService/ServerInstallation/MCPServerInstallationError.h"

namespace orvanta {

std::string MCPServerInstallationError::message() const {
    switch (kind) {
        case Kind::manifest:
            return "Couldn't check for the MCP server: " + detail;
        case Kind::download:
            return "Download failed: " + detail;
        case Kind::integrity:
            return "The download didn't match its published checksum: " + detail;
    }
    // Only a value outside the three kinds gets here, and it yields the bare detail.
    return detail;
}

}  // namespace orvanta
