/*
 * Builds the endpoint's logger once, on first use, with the bundle identifier plus ".MCPServer" as
 * its subsystem.
 */
#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"

#include <string>

#include "platform/BuildInfo.h"

namespace orvanta {

const platform::Logger& serverLog() {
    static const platform::Logger logger(std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                         "MCPHTTPServer");
    return logger;
}

}  // namespace orvanta
