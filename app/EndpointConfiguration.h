#pragma once
// What the default server factory configures for one bind.

#include <optional>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"

namespace orvanta {

// With a port: that port on the loopback host, falling back to the default
// port. Without: the port from ORVANTA_MCP_PORT, else the stored one, else
// the default.
[[nodiscard]] MCPHTTPServerConfiguration endpointConfiguration(std::optional<int> port);

}  // namespace orvanta
