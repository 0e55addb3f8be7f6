#pragma once
// Runs the code under test on an event loop and builds requests.

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta::platform::mcp::testing {

// The event loop the code under test runs on; the test thread hands it work
// and waits. Declare it before the objects that use its executor.
class TestLoop {
public:
    asio::any_io_executor executor() { return loop_.executor(); }

    // Runs the coroutine on the loop and waits for its result.
    template <class T>
    T run(asio::awaitable<T> work) {
        return asio::co_spawn(loop_.executor(), std::move(work), asio::use_future).get();
    }

    // Calls `work` on the loop and waits for its result.
    template <class Work>
    auto call(Work work) -> std::invoke_result_t<Work> {
        return asio::post(loop_.executor(), asio::use_future(std::move(work))).get();
    }

private:
    EventLoop loop_;
};

inline std::optional<std::string> headerOf(const TransportAnswer& answer, const std::string& name) {
    const auto it = std::find_if(answer.headers.begin(), answer.headers.end(),
                                 [&name](const auto& header) { return header.first == name; });
    if (it == answer.headers.end()) {
        return std::nullopt;
    }
    return it->second;
}

inline constexpr int testPort = 8723;
inline const std::string acceptBoth = "application/json, text/event-stream";

// A POST that passes every header check of a loopback pipeline on testPort.
inline TransportRequest post(std::optional<std::string> body, std::optional<std::string> sessionID = std::nullopt) {
    TransportRequest request;
    request.method = "POST";
    request.path = "/mcp";
    request.headers = {{"Host", "127.0.0.1:" + std::to_string(testPort)},
                       {"Accept", acceptBoth},
                       {"Content-Type", "application/json"}};
    if (sessionID) {
        request.headers["MCP-Session-Id"] = *sessionID;
    }
    request.body = std::move(body);
    return request;
}

inline TransportRequest get(std::optional<std::string> sessionID) {
    TransportRequest request;
    request.method = "GET";
    request.path = "/mcp";
    request.headers = {{"Host", "localhost:" + std::to_string(testPort)}, {"Accept", "text/event-stream"}};
    if (sessionID) {
        request.headers["MCP-Session-Id"] = *sessionID;
    }
    return request;
}

inline std::string requestBody(const nlohmann::json& id, const std::string& method,
                               nlohmann::json params = nlohmann::json::object()) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump();
}

inline std::string initializeBody(const nlohmann::json& id, const std::string& version) {
    return requestBody(id, "initialize",
                       {{"protocolVersion", version},
                        {"capabilities", nlohmann::json::object()},
                        {"clientInfo", {{"name", "test-client"}, {"version", "1"}}}});
}

}  // namespace orvanta::platform::mcp::testing
