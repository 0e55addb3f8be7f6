/*
 * Makes each session's MCP server from one tool registry, with its version taken from the main
 * bundle's info dictionary.
 */
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"

#include "platform/InfoDictionary.h"

namespace orvanta {

std::string serverVersion() {
    const nlohmann::json info = platform::mainBundleInfo();
    // A missing dictionary, a missing key and a non-text value all give "0".
    if (info.is_object()) {
        if (const auto found = info.find("CFBundleShortVersionString"); found != info.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return "0";
}

asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>> makeSessionServer(
    MCPToolRegistry registry, asio::any_io_executor executor, std::string /*sessionID*/) {
    auto server = platform::mcp::Server::make(std::move(executor), {"Orvanta", serverVersion()},
                                              {{"tools", {{"listChanged", false}}}});
    registry.registerOn(*server);
    // The unique_ptr converts to the Expected's value, so this maker never yields an error.
    co_return server;
}

SessionServerFactory sessionServerFactory(MCPToolRegistry registry, asio::any_io_executor executor) {
    // Each call passes the captured registry and executor by value, so every session's coroutine
    // frame holds its own.
    return [registry = std::move(registry), executor = std::move(executor)](std::string sessionID) {
        return makeSessionServer(registry, executor, std::move(sessionID));
    };
}

}  // namespace orvanta
