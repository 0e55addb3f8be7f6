#pragma once
// A JSON-RPC 2.0 MCP server object: answers initialize and ping itself and
// hands other methods to the handlers installed on it.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Expected.h"
#include "platform/mcp/ProtocolError.h"

namespace orvanta::platform::mcp {

class SessionTransport;

struct ServerInfo {
    std::string name;
    std::string version;
};

class Server : public std::enable_shared_from_this<Server> {
public:
    // The method's decoded "params" (an empty object when absent) to its result.
    using RequestHandler =
        std::function<asio::awaitable<Expected<nlohmann::json, ProtocolError>>(nlohmann::json params)>;

    // `capabilities` is the "capabilities" object of the initialize result.
    // Non-strict: requests before initialize are answered all the same.
    static std::shared_ptr<Server> make(asio::any_io_executor executor, ServerInfo info,
                                        nlohmann::json capabilities);

    // Install before start(); a second handler for a method replaces the first.
    void setRequestHandler(std::string method, RequestHandler handler);

    // Starts reading the messages the transport accepts.
    asio::awaitable<Expected<void, std::string>> start(std::shared_ptr<SessionTransport> transport);
    // Stops reading, fails its own outstanding requests and disconnects the transport.
    asio::awaitable<void> stop();

private:
    struct State;
    Server() = default;
    std::shared_ptr<State> state_;
};

}  // namespace orvanta::platform::mcp
