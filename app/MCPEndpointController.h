#pragma once
// Owns the application's one MCP endpoint: starts it once the companion
// client exists, moves it when the companion asks, stops it at quit, stores
// or forgets a moved port, and shows where it listens (or why it doesn't) in
// the status model.
//
// Every operation runs on the event loop (the one executor of the request
// path), so the fields need no lock. Start, moves and stop take turns: a
// second move waits until the first has bound, so a replaced server is
// always stopped before its successor binds. Reads of the binding never
// wait for a turn; while a move is under way there is none.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "app/MCPServerStatusModel.h"
#include "platform/Expected.h"
#include "platform/Log.h"
#include "platform/MainThreadExecutor.h"
#include "platform/TurnQueue.h"
#include "platform/UserDefaults.h"

namespace orvanta {

class AppServiceClient;

class MCPEndpointController {
public:
    struct Binding {
        int port = 0;              // the port the listening socket is bound to
        bool didFallBack = false;  // the server had to use its fallback port
        friend bool operator==(const Binding&, const Binding&) = default;
    };

    // A new, not yet started server for the client, on the given port or,
    // without one, on the port the environment and the stored default name.
    using ServerFactory =
        std::function<std::shared_ptr<MCPHTTPServer>(const std::shared_ptr<AppServiceClient>&, std::optional<int>)>;

    struct Dependencies {
        asio::any_io_executor loop;
        ServerFactory serverFactory;
        platform::MainThreadExecutor& mainThread;
        MCPServerStatusModel& model;
        std::function<platform::UserDefaults()> defaults = &platform::UserDefaults::standard;
        // Where a failed move comes back to; tests use a free port.
        int fallbackPort = MCPHTTPServerConfiguration::defaultPort;
    };

    explicit MCPEndpointController(Dependencies dependencies);

    // Binds without a port; a failure shows in the status model. Never fails.
    asio::awaitable<void> start(std::shared_ptr<AppServiceClient> appClient);
    // Moves the endpoint to `port`, falling back as the server does; a port
    // outside 1-65535 changes nothing. After quit has begun: not listening.
    asio::awaitable<Expected<Binding, ServiceError>> rebind(std::int64_t port);
    // Stops the listening server, if any. Never fails. Moves that arrive
    // afterwards are refused.
    asio::awaitable<void> stop();

    // The binding of the listening server; absent while none listens.
    [[nodiscard]] const std::optional<Binding>& binding() const { return binding_; }

    [[nodiscard]] static const platform::Logger& logger();
    static constexpr std::string_view notListeningMessage = "The MCP endpoint isn't listening.";

private:
    struct NoAppConnection {};
    using BindFailure = std::variant<MCPHTTPServerError, NoAppConnection>;
    [[nodiscard]] static std::string text(const BindFailure& failure);

    asio::awaitable<Expected<Binding, BindFailure>> bind(std::optional<int> port);
    asio::awaitable<void> stopServer();
    // Stores a moved port, or forgets it without one.
    asio::awaitable<void> storePort(std::optional<int> port);
    asio::awaitable<void> showFailure(std::string text);

    Dependencies dependencies_;
    std::shared_ptr<MCPHTTPServer> server_;
    std::optional<std::shared_ptr<AppServiceClient>> appClient_;
    std::optional<Binding> binding_;
    platform::TurnQueue turns_;
    bool quitting_ = false;
};

}  // namespace orvanta
