#pragma once
// The MCP error kinds, with the JSON-RPC codes and messages clients see.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvanta::platform::mcp {

struct ProtocolError {
    enum class Kind {
        parseError,       // -32700 "Parse error: Invalid JSON"
        invalidRequest,   // -32600 "Invalid Request"
        methodNotFound,   // -32601 "Method not found"
        invalidParams,    // -32602 "Invalid params"
        internalError,    // -32603 "Internal error"
        connectionClosed  // -32000 "Connection closed"
    };

    Kind kind = Kind::internalError;
    std::optional<std::string> detail;

    [[nodiscard]] int code() const;
    // The kind's message, then ": " and the detail when there is one.
    [[nodiscard]] std::string message() const;
    // {"code":…,"message":…} plus "data":{"detail":…} when there is a detail.
    [[nodiscard]] nlohmann::json toJSON() const;

    friend bool operator==(const ProtocolError&, const ProtocolError&) = default;
};

}  // namespace orvanta::platform::mcp
