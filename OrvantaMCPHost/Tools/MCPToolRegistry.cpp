/*
 * Routes MCP tools/list and tools/call requests to the five tools the registry holds. registerOn
 * installs two handlers. The tools/list handler replies with a list text written once per process.
 * The tools/call handler checks the params in callResult, then hands a copy of the registry to
 * resultJSON, which awaits answer and writes the tool's result as JSON text. answer sends a known
 * name to its tool and any other name to the unknown-tool failure result, so only malformed params
 * become protocol errors.
 */
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"

#include "platform/mcp/Server.h"

namespace orvanta {

using platform::mcp::ProtocolError;
using platform::mcp::WrittenJSON;

namespace {

// Coroutines take their state by value so that a call outlives the registry
// value it started from (handlers and copies come and go).
asio::awaitable<ToolResult> answer(MCPToolRegistry registry, std::string name, nlohmann::json arguments) {
    // Names are compared exactly, in listing order. A differently cased name such as "List_Apps"
    // falls through to the unknown-tool result.
    if (name == ConnectionStatusTool::name) {
        co_return co_await registry.connectionStatus().call(std::move(arguments));
    }
    if (name == ListAppsTool::name) {
        co_return co_await registry.listApps().call(std::move(arguments));
    }
    if (name == ListWorkflowsTool::name) {
        co_return co_await registry.listWorkflows().call(std::move(arguments));
    }
    if (name == ListRunsTool::name) {
        co_return co_await registry.listRuns().call(std::move(arguments));
    }
    if (name == RunDetailsTool::name) {
        co_return co_await registry.runDetails().call(std::move(arguments));
    }
    co_return MCPToolRegistry::unknownToolResult(name);
}

asio::awaitable<Expected<WrittenJSON, ProtocolError>> resultJSON(MCPToolRegistry registry, std::string name,
                                                                 nlohmann::json arguments) {
    // The registry is this coroutine's own copy already: handed on, not copied again.
    ToolResult result = co_await answer(std::move(registry), std::move(name), std::move(arguments));
    co_return WrittenJSON::fromText(result.toJSONText());
}

// refuse and listed wrap an answer that is already known in an awaitable. This lets callResult and
// the tools/list handler return the same coroutine type that resultJSON does.
asio::awaitable<Expected<WrittenJSON, ProtocolError>> refuse(ProtocolError error) {
    co_return unexpected(std::move(error));
}

asio::awaitable<Expected<WrittenJSON, ProtocolError>> listed(WrittenJSON result) {
    co_return result;
}

}  // namespace

MCPToolRegistry::MCPToolRegistry(ListAppsTool listApps, ListWorkflowsTool listWorkflows, ListRunsTool listRuns,
                                 RunDetailsTool runDetails, ConnectionStatusTool connectionStatus)
    : listApps_(std::move(listApps)),
      listWorkflows_(std::move(listWorkflows)),
      listRuns_(std::move(listRuns)),
      runDetails_(std::move(runDetails)),
      connectionStatus_(std::move(connectionStatus)) {}

const std::vector<nlohmann::json>& MCPToolRegistry::tools() const {
    // Built on the first call from each tool's static definition, so the vector holds copies in
    // listing order, shared by every registry.
    static const std::vector<nlohmann::json> definitions{
        ConnectionStatusTool::definition(), ListAppsTool::definition(), ListWorkflowsTool::definition(),
        ListRunsTool::definition(),         RunDetailsTool::definition(),
    };
    return definitions;
}

asio::awaitable<ToolResult> MCPToolRegistry::call(std::string name, nlohmann::json arguments) const {
    return answer(*this, std::move(name), std::move(arguments));
}

ToolResult MCPToolRegistry::unknownToolResult(std::string_view name) {
    return ToolResult::failure("Orvanta has no tool named \"" + std::string(name) + "\".");
}

void MCPToolRegistry::registerOn(platform::mcp::Server& server) const {
    // The list never changes: written once.
    static const WrittenJSON list(listResult());
    // The lambda captures nothing because list is a function-local static. Every registration
    // therefore serves the text written on the first call.
    server.setRequestHandler("tools/list", [](nlohmann::json) { return listed(list); });
    // The registry is captured by value, so the handler keeps the tools and their providers alive
    // for as long as the server holds it.
    server.setRequestHandler("tools/call", [registry = *this](nlohmann::json params) {
        return registry.callResult(std::move(params));
    });
}

nlohmann::json MCPToolRegistry::listResult() const {
    return {{"tools", tools()}};
}

asio::awaitable<Expected<WrittenJSON, ProtocolError>> MCPToolRegistry::callResult(nlohmann::json params) const {
    auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        return refuse(ProtocolError{ProtocolError::Kind::invalidParams, "tools/call needs a string \"name\"."});
    }
    // Made empty only when absent: an empty object costs an allocation.
    nlohmann::json arguments;
    if (auto found = params.find("arguments"); found != params.end() && !found->is_null()) {
        if (!found->is_object()) {
            return refuse(ProtocolError{ProtocolError::Kind::invalidParams, "tools/call \"arguments\" must be an object."});
        }
        // This moves out of params, which is this call's own copy. Only the "arguments" value is
        // emptied, so the name iterator stays valid for the read below.
        arguments = std::move(*found);
    } else {
        arguments = nlohmann::json::object();
    }
    return resultJSON(*this, name->get<std::string>(), std::move(arguments));
}

}  // namespace orvanta
