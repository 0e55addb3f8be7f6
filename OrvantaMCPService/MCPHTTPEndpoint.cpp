/*
 * Formats the endpoint as an http URL from its host, port and path.
 */
#include "OrvantaMCPService/MCPHTTPEndpoint.h"

namespace orvanta {

std::string MCPHTTPEndpoint::urlString() const {
    return "http://" + host + ":" + std::to_string(port) + path;
}

}  // namespace orvanta
