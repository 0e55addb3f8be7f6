#pragma once
// Requests a client sends to an MCP endpoint, and the data of the events it
// reads back, for tests that drive a session transport without a socket.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

#include "platform/mcp/TransportRequest.h"

namespace orvanta::testing {

// The port a loopback pipeline is built for in these tests; only named in
// the Host header, so nothing needs to listen on it.
inline constexpr int mcpTestPort = 8723;
inline const std::string acceptBoth = "application/json, text/event-stream";

// A POST that passes every header check of a loopback pipeline on mcpTestPort.
inline platform::mcp::TransportRequest post(std::optional<std::string> body,
                                            std::optional<std::string> sessionID = std::nullopt) {
    platform::mcp::TransportRequest request;
    request.method = "POST";
    request.path = "/mcp";
    request.headers = {{"Host", "127.0.0.1:" + std::to_string(mcpTestPort)},
                       {"Accept", acceptBoth},
                       {"Content-Type", "application/json"}};
    if (sessionID) {
        request.headers["MCP-Session-Id"] = *sessionID;
    }
    request.body = std::move(body);
    return request;
}

inline std::string requestBody(const nlohmann::json& id, const std::string& method,
                               nlohmann::json params = nlohmann::json::object()) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump();
}

inline std::string initializeBody(const nlohmann::json& id, const std::string& version = "2025-06-18") {
    return requestBody(id, "initialize",
                       {{"protocolVersion", version},
                        {"capabilities", nlohmann::json::object()},
                        {"clientInfo", {{"name", "test-client"}, {"version", "1"}}}});
}

// The text after "data: " of an event, when it is not empty.
inline std::optional<std::string> eventData(const std::string& chunk) {
    const std::string marker = "\ndata: ";
    const auto start = chunk.find(marker);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const auto from = start + marker.size();
    const auto end = chunk.find('\n', from);
    auto data = chunk.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (data.empty()) {
        return std::nullopt;
    }
    return data;
}

}  // namespace orvanta::testing
