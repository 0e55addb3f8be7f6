/*
 * Builds the refusal answer that a session transport returns in place of a stream: Content-Type
 * first, then the session id, then any extra headers in the given order, and a JSON-RPC error
 * body.
 */
#include "platform/mcp/TransportAnswer.h"

#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

TransportAnswer TransportAnswer::error(int status, ProtocolError error, std::optional<std::string> sessionID,
                                       std::vector<std::pair<std::string, std::string>> extraHeaders) {
    TransportAnswer answer;
    answer.kind = Kind::error;
    answer.status = status;
    answer.headers.emplace_back("Content-Type", "application/json");
    if (sessionID) {
        answer.headers.emplace_back("MCP-Session-Id", std::move(*sessionID));
    }
    for (auto& header : extraHeaders) {
        answer.headers.push_back(std::move(header));
    }
    // The body is built without the refused request's id, so "id" is always null.
    const nlohmann::json body = {
        {"jsonrpc", "2.0"},
        {"error", {{"code", error.code()}, {"message", error.message()}}},
        {"id", nullptr},
    };
    answer.body = writeJSON(body);
    return answer;
}

}  // namespace orvanta::platform::mcp
