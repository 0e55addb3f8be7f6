/*
 * Picks one bind's server configuration: an explicit port wins, and without one the environment
 * and the stored settings decide.
 */
#include "app/EndpointConfiguration.h"

#include "OrvantaMCPHost/MCPHTTPServer/ProcessEnvironment.h"
#include "platform/UserDefaults.h"

namespace orvanta {

MCPHTTPServerConfiguration endpointConfiguration(std::optional<int> port) {
    if (port) {
        return MCPHTTPServerConfiguration::forPort(*port);
    }
    return MCPHTTPServerConfiguration::fromEnvironment(processEnvironment(), platform::UserDefaults::standard());
}

}  // namespace orvanta
