#pragma once
// The MCP client side of the benchmark: opening and ending a session the
// way a client does it (initialize, then notifications/initialized), tool
// calls with a per-connection request id, and reading the JSON-RPC answer
// out of an event stream (or a plain JSON body).

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/HTTPClientConnection.h"
#include "bench/ServerAddress.h"

namespace orvanta::bench {

struct MCPSession {
    std::string id;
    std::string protocolVersion;
};

// A tool and the arguments the benchmark calls it with.
struct ToolCall {
    std::string name;
    std::string argumentsJSON;
};

// The five tools, each with arguments the benchmark's rules answer.
const std::vector<ToolCall>& benchmarkToolCalls();
const ToolCall& benchmarkToolCall(std::string_view name);

asio::awaitable<MCPSession> openSession(HTTPClientConnection& connection, const ServerAddress& address);
asio::awaitable<void> endSession(HTTPClientConnection& connection, const ServerAddress& address,
                                 const MCPSession& session);

// The JSON-RPC messages an answer carries: the data of each event of an
// event stream (events without data, such as priming events, are skipped),
// or the body of a JSON answer.
std::vector<std::string> answerMessages(const HTTPAnswer& answer);

// The tool result of a tools/call answer, checked in full: status 200, one
// response carrying `id`, a result that is not a tool error. Throws otherwise.
nlohmann::json checkedToolResult(const HTTPAnswer& answer, std::int64_t id);

// The cheap check of the load loop: status 200 and a last message that is
// a result (the exchange has already read the whole answer).
bool endsWithResult(const HTTPAnswer& answer);

// The bytes of one tools/call request, rebuilt per id without reformatting
// what stays the same.
class ToolCallRequest {
public:
    ToolCallRequest(const ServerAddress& address, const MCPSession& session, const ToolCall& call);

    std::string_view withID(std::int64_t id);

private:
    std::string head_;        // up to and including "Content-Length: "
    std::string bodyPrefix_;  // up to the id
    std::string bodySuffix_;  // after the id
    std::string request_;
};

}  // namespace orvanta::bench
