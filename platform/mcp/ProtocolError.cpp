/*
 * Maps each error kind to its JSON-RPC code and message text, and builds the error object clients
 * receive.
 */
#include "platform/mcp/ProtocolError.h"

namespace orvanta::platform::mcp {

int ProtocolError::code() const {
    switch (kind) {
        case Kind::parseError: return -32700;
        case Kind::invalidRequest: return -32600;
        case Kind::methodNotFound: return -32601;
        case Kind::invalidParams: return -32602;
        case Kind::internalError: return -32603;
        case Kind::connectionClosed: return -32000;
    }
    // Reached only for a value outside the enumeration, which answers as an internal error.
    return -32603;
}

std::string ProtocolError::message() const {
    std::string base;
    switch (kind) {
        case Kind::parseError: base = "Parse error: Invalid JSON"; break;
        case Kind::invalidRequest: base = "Invalid Request"; break;
        case Kind::methodNotFound: base = "Method not found"; break;
        case Kind::invalidParams: base = "Invalid params"; break;
        case Kind::internalError: base = "Internal error"; break;
        // Clients see this one without a detail.
        case Kind::connectionClosed: return "Connection closed";
    }
    // With detail "Unknown method: x", methodNotFound reads "Method not found: Unknown method: x".
    if (detail) {
        base += ": ";
        base += *detail;
    }
    return base;
}

nlohmann::json ProtocolError::toJSON() const {
    nlohmann::json object = {{"code", code()}, {"message", message()}};
    // The detail also goes under data.detail on its own. For connectionClosed, whose message
    // leaves it out, this is the only place it appears.
    if (detail) {
        object["data"] = {{"detail", *detail}};
    }
    return object;
}

}  // namespace orvanta::platform::mcp
