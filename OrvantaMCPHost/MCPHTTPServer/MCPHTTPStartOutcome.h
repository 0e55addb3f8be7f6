#pragma once
// What a successful start bound.

#include "OrvantaMCPService/Records/MCPHTTPEndpoint.h"

namespace orvanta {

struct MCPHTTPStartOutcome {
    MCPHTTPEndpoint endpoint;
    bool didFallBack = false;  // the configured port was in use
    friend bool operator==(const MCPHTTPStartOutcome&, const MCPHTTPStartOutcome&) = default;
};

}  // namespace orvanta
