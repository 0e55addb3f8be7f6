#pragma once
// Drives one MCP server object a message at a time, as its client would:
// through a session transport of its own, the way the endpoint wires them.
// Call everything on the loop the server runs on.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/mcp/Server.h"
#include "platform/mcp/SessionTransport.h"
#include "tests/support/MCPRequests.h"

namespace orvanta::testing {

class ServerMessages {
public:
    // `server` is started on the first message; stop() before this goes.
    explicit ServerMessages(std::unique_ptr<platform::mcp::Server> server) : server_(std::move(server)) {}
    ServerMessages(const ServerMessages&) = delete;
    ServerMessages& operator=(const ServerMessages&) = delete;

    [[nodiscard]] platform::mcp::Server& server() { return *server_; }
    asio::awaitable<void> stop() { co_await server_->stop(); }

    // The answer a client reads for `message`: the response of a request,
    // the transport's refusal, or nothing for a notification or a response.
    asio::awaitable<std::optional<nlohmann::json>> answer(nlohmann::json message) {
        if (!started_) {
            started_ = true;
            // A session must be open before anything but initialize is taken.
            // One opened before the server starts leaves the server itself
            // uninitialised, as a client that skipped initialize finds it.
            if (!isInitialize(message)) {
                (void)transport_->handleRequest(post(initializeBody(0)));
            }
            if (!server_->start(*transport_)) {
                co_return std::nullopt;
            }
        }
        auto answered = transport_->handleRequest(post(message.dump()));
        using Kind = platform::mcp::TransportAnswer::Kind;
        if (answered.kind == Kind::error && answered.body) {
            co_return nlohmann::json::parse(*answered.body);
        }
        if (answered.kind != Kind::stream || !answered.stream) {
            co_return std::nullopt;
        }
        // The response is the first event that carries data (the priming one
        // carries none); the stream ends after it.
        while (true) {
            auto item = co_await answered.stream->next();
            const auto* chunk = std::get_if<std::string>(&item);
            if (chunk == nullptr) {
                co_return std::nullopt;
            }
            if (auto data = eventData(*chunk)) {
                co_return nlohmann::json::parse(*data);
            }
        }
    }

private:
    static bool isInitialize(const nlohmann::json& message) {
        return message.is_object() && message.contains("id") && message.value("method", nlohmann::json()) == "initialize";
    }

    [[nodiscard]] platform::mcp::TransportRequest post(std::string body) const {
        return testing::post(std::move(body), transport_->sessionID());
    }

    // Declared first: the transport outlives its server.
    std::unique_ptr<platform::mcp::SessionTransport> transport_ = platform::mcp::SessionTransport::make(
        [] { return std::string("5C3E0B6A-2F41-4D8E-9A7B-1C2D3E4F5A6B"); },
        platform::mcp::ValidationPipeline::loopback(mcpTestPort), std::nullopt);
    std::unique_ptr<platform::mcp::Server> server_;
    bool started_ = false;
};

}  // namespace orvanta::testing
