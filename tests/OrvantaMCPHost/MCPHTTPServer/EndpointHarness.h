#pragma once
// An endpoint on a free loopback port, with the event loop it runs on and
// the requests MCP clients send.

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"
#include "OrvantaMCPService/Link/AppRequestProviders.h"
#include "RawHTTPClient.h"
#include "platform/EventLoop.h"
#include "platform/ManualClock.h"

namespace orvanta::testing {

// Runs `operation` on `executor` and waits for its result.
template <class T>
T runOn(const asio::any_io_executor& executor, asio::awaitable<T> operation) {
    if constexpr (std::is_void_v<T>) {
        auto done = asio::co_spawn(executor, std::move(operation), asio::use_future);
        if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            throw std::runtime_error("operation did not complete");
        }
        done.get();
    } else {
        auto done = asio::co_spawn(
            executor,
            [operation = std::move(operation)]() mutable -> asio::awaitable<std::optional<T>> {
                co_return co_await std::move(operation);
            },
            asio::use_future);
        if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            throw std::runtime_error("operation did not complete");
        }
        return std::move(*done.get());
    }
}

// Waits until `condition` holds, without sleeping; gives up after a generous
// limit so that a fault fails instead of hanging.
bool eventually(const std::function<bool()>& condition);

// The five tools over a companion that is never reachable.
[[nodiscard]] SessionServerFactory toolsSessionServerFactory(const asio::any_io_executor& executor);

class Endpoint {
public:
    explicit Endpoint(SessionServerFactory factory = {}, MCPHTTPServerConfiguration configuration = localConfiguration());
    // The five tools over `providers`, on the loop of this endpoint.
    explicit Endpoint(std::shared_ptr<AppRequestProviders> providers);
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    // Port 0, so the system picks a free port; 3600 s sessions.
    [[nodiscard]] static MCPHTTPServerConfiguration localConfiguration();

    [[nodiscard]] Expected<MCPHTTPStartOutcome, MCPHTTPServerError> start();
    void stop();
    [[nodiscard]] std::vector<std::string> sessionIDs();
    template <class T>
    T run(asio::awaitable<T> operation) {
        return runOn(loop_.executor(), std::move(operation));
    }

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] MCPHTTPServer& server() { return *server_; }
    [[nodiscard]] platform::ManualClock& clock() { return *clock_; }
    [[nodiscard]] const std::shared_ptr<platform::ManualClock>& sharedClock() const { return clock_; }
    [[nodiscard]] asio::any_io_executor executor() { return loop_.executor(); }

    // The headers a well-behaved client sends.
    [[nodiscard]] Headers headers(std::optional<std::string> sessionID = std::nullopt) const;
    [[nodiscard]] std::string post(const std::string& body, std::optional<std::string> sessionID = std::nullopt,
                                   const std::string& target = "/mcp") const;
    // Opens a session on `client` and reads its initialize stream to the end.
    [[nodiscard]] std::string openSession(RawHTTPClient& client);

private:
    platform::EventLoop loop_;
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
    std::shared_ptr<MCPHTTPServer> server_;
    int port_ = 0;
    bool started_ = false;
};

[[nodiscard]] std::string initializeBody(int id = 1, const std::string& protocolVersion = "2025-06-18");
[[nodiscard]] std::string requestBody(int id, const std::string& method,
                                      const nlohmann::json& params = nlohmann::json::object());
// `message` wrapped as a one-element JSON-RPC batch.
[[nodiscard]] std::string batchOf(const std::string& message);
// The JSON of an SSE "data:" line of one event chunk.
[[nodiscard]] nlohmann::json eventData(const std::string& chunk);

}  // namespace orvanta::testing
