/*
 * Turns a bind failure into the endpoint's error value and renders each error as the sentence the
 * user reads.
 */
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerError.h"

#include <asio/error.hpp>

#include <cerrno>

namespace orvanta {

MCPHTTPServerError MCPHTTPServerError::fromBindError(std::error_code error, int port) {
    // asio reports socket errors in a category of its own, which does not
    // map them to the generic conditions.
    const bool systemError = error.category() == asio::error::get_system_category() ||
                             error.category() == std::system_category() || error.category() == std::generic_category();
    // Only EADDRINUSE in one of these categories becomes PortUnavailable; the same number in any
    // other category keeps its message as BindFailed.
    if (systemError && error.value() == EADDRINUSE) {
        return portUnavailable(port);
    }
    return bindFailed(error.message());
}

std::string MCPHTTPServerError::errorDescription() const {
    // std::visit needs an overload for every alternative, so a new error case will not compile
    // until Describe gives it a sentence.
    struct Describe {
        std::string operator()(const PortUnavailable& error) const {
            return "Port " + std::to_string(error.port) + " is already in use by another process.";
        }
        std::string operator()(const BindFailed& error) const {
            return "The MCP HTTP server could not start: " + error.description;
        }
        std::string operator()(const AlreadyRunning&) const { return "The MCP HTTP server is already running."; }
    };
    return std::visit(Describe{}, value);
}

}  // namespace orvanta
