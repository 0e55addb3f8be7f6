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
#include "tests/support/MCPRequests.h"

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

using orvanta::testing::acceptBoth;
using orvanta::testing::initializeBody;
using orvanta::testing::post;
using orvanta::testing::requestBody;
inline constexpr int testPort = orvanta::testing::mcpTestPort;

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

}  // namespace orvanta::platform::mcp::testing
