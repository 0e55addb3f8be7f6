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
                (void)transport_->handleRequest(post(initializeRequest().dump()));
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
            if (auto data = dataOf(*chunk)) {
                co_return nlohmann::json::parse(*data);
            }
        }
    }

private:
    static bool isInitialize(const nlohmann::json& message) {
        return message.is_object() && message.contains("id") && message.value("method", nlohmann::json()) == "initialize";
    }

    static nlohmann::json initializeRequest() {
        return {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", {{"protocolVersion", "2025-06-18"}}}};
    }

    // The text after "data: " of an event, when it is not empty.
    static std::optional<std::string> dataOf(const std::string& chunk) {
        const std::string marker = "\ndata: ";
        const auto start = chunk.find(marker);
        if (start == std::string::npos) {
            return std::nullopt;
        }
        const auto from = start + marker.size();
        const auto end = chunk.find('\n', from);
        auto data = chunk.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (data.empty()) {
            return std::nullopt;
        }
        return data;
    }

    [[nodiscard]] platform::mcp::TransportRequest post(std::string body) const {
        platform::mcp::TransportRequest request;
        request.method = "POST";
        request.path = "/mcp";
        request.headers = {{"Host", "127.0.0.1:" + std::to_string(port)},
                           {"Accept", "application/json, text/event-stream"},
                           {"Content-Type", "application/json"}};
        if (const auto id = transport_->sessionID()) {
            request.headers["MCP-Session-Id"] = *id;
        }
        request.body = std::move(body);
        return request;
    }

    static constexpr int port = 8723;  // only named in the Host header: nothing listens

    // Declared first: the transport outlives its server.
    std::unique_ptr<platform::mcp::SessionTransport> transport_ = platform::mcp::SessionTransport::make(
        [] { return std::string("5C3E0B6A-2F41-4D8E-9A7B-1C2D3E4F5A6B"); },
        platform::mcp::ValidationPipeline::loopback(port), std::nullopt);
    std::unique_ptr<platform::mcp::Server> server_;
    bool started_ = false;
};

}  // namespace orvanta::testing
