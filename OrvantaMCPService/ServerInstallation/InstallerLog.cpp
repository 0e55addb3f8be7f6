/*
 * Provides the installer's single logger, a static built on first call.
 */
#include "OrvantaMCPService/ServerInstallation/InstallerLog.h"

#include "OrvantaMCPService/Records/ServiceConstants.h"

namespace orvanta {

const platform::Logger& installerLogger() {
    static const platform::Logger logger(ServiceConstants::appBundleIdentifier, "MCPServerInstallation");
    return logger;
}

}  // namespace orvanta
