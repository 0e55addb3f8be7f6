#pragma once
// The address at which the MCP endpoint listens.

#include <string>

namespace orvanta {

struct MCPHTTPEndpoint {
    std::string host;
    int port = 0;  // the port actually bound
    std::string path;

    // "http://" + host + ":" + port + path, written as it stands: no
    // brackets, escaping or dropped default port.
    [[nodiscard]] std::string urlString() const { return "http://" + host + ":" + std::to_string(port) + path; }

    friend bool operator==(const MCPHTTPEndpoint&, const MCPHTTPEndpoint&) = default;
};

}  // namespace orvanta
