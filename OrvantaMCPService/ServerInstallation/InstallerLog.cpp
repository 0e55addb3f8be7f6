#include "OrvantaMCPService/ServerInstallation/InstallerLog.h"

#include "OrvantaMCPService/ServiceConstants.h"

namespace orvanta {

const platform::Logger& installerLogger() {
    static const platform::Logger logger(ServiceConstants::appBundleIdentifier, "MCPServerInstallation");
    return logger;
}

}  // namespace orvanta
