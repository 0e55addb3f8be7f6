#pragma once
// The MCP server object of one session: the same settings and the same five
// tools for every session of an endpoint.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>

#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "platform/Expected.h"
#include "platform/mcp/Server.h"

namespace orvanta {

// From a new session's id to its MCP server object, not yet started. The
// endpoint treats it as able to fail (the error is a description).
using SessionServerFactory = std::function<
    asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>>(std::string sessionID)>;

// The main bundle's short version when it is a text, else "0"; read each time.
[[nodiscard]] std::string serverVersion();

// Name "Orvanta", serverVersion(), tools only (no list changes), with the
// registry's handlers installed. The session id is not used.
[[nodiscard]] asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>> makeSessionServer(
    MCPToolRegistry registry, asio::any_io_executor executor, std::string sessionID);

// makeSessionServer bound to one registry; the servers answer on `executor`, the event loop.
[[nodiscard]] SessionServerFactory sessionServerFactory(MCPToolRegistry registry, asio::any_io_executor executor);

}  // namespace orvanta
