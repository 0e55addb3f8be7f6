#pragma once
// The five MCP tools and their registration on an MCP server: answers
// tools/list and tools/call and nothing else. Tools are listed and matched in
// the order connection_status, list_apps, list_workflows, list_runs,
// run_details. An immutable value: copies share only the providers.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ConnectionStatusTool.h"
#include "OrvantaMCPHost/Tools/ListAppsTool.h"
#include "OrvantaMCPHost/Tools/ListRunsTool.h"
#include "OrvantaMCPHost/Tools/ListWorkflowsTool.h"
#include "OrvantaMCPHost/Tools/RunDetailsTool.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "platform/Expected.h"
#include "platform/mcp/ProtocolError.h"
#include "platform/mcp/WrittenJSON.h"

namespace orvanta::platform::mcp {
class Server;
}

namespace orvanta {

class MCPToolRegistry {
public:
    MCPToolRegistry(ListAppsTool listApps, ListWorkflowsTool listWorkflows, ListRunsTool listRuns,
                    RunDetailsTool runDetails, ConnectionStatusTool connectionStatus);

    // Every tool over one provider object that serves all five questions.
    template <class Providers>
    [[nodiscard]] static MCPToolRegistry make(std::shared_ptr<Providers> providers) {
        return MCPToolRegistry(ListAppsTool(providers), ListWorkflowsTool(providers), ListRunsTool(providers),
                               RunDetailsTool(providers), ConnectionStatusTool(providers));
    }

    // The five definitions, in listing order.
    [[nodiscard]] const std::vector<nlohmann::json>& tools() const;

    // The tool whose name equals `name` exactly answers; an unknown name gets
    // the unknown-tool failure result. Never fails.
    [[nodiscard]] asio::awaitable<ToolResult> call(std::string name, nlohmann::json arguments) const;

    // "Orvanta has no tool named "<name>"."
    [[nodiscard]] static ToolResult unknownToolResult(std::string_view name);

    // Installs the tools/list handler, then the tools/call handler; each
    // holds its own copy of the registry.
    void registerOn(platform::mcp::Server& server) const;

    // The result of tools/list: {"tools":[…]}, never a next cursor.
    [[nodiscard]] nlohmann::json listResult() const;
    // The result of tools/call for its params. A params object without a
    // string "name", or with "arguments" that are not an object, is refused
    // as invalid params; absent or null arguments read as an empty object.
    [[nodiscard]] asio::awaitable<Expected<platform::mcp::WrittenJSON, platform::mcp::ProtocolError>> callResult(
        nlohmann::json params) const;

    [[nodiscard]] const ListAppsTool& listApps() const { return listApps_; }
    [[nodiscard]] const ListWorkflowsTool& listWorkflows() const { return listWorkflows_; }
    [[nodiscard]] const ListRunsTool& listRuns() const { return listRuns_; }
    [[nodiscard]] const RunDetailsTool& runDetails() const { return runDetails_; }
    [[nodiscard]] const ConnectionStatusTool& connectionStatus() const { return connectionStatus_; }

private:
    ListAppsTool listApps_;
    ListWorkflowsTool listWorkflows_;
    ListRunsTool listRuns_;
    RunDetailsTool runDetails_;
    ConnectionStatusTool connectionStatus_;
};

}  // namespace orvanta
