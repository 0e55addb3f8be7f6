// One MCP session as the endpoint runs it: the streamable-HTTP transport, the
// server object and the five tools over fixture data. The session is opened
// with a valid initialize; then each message of the input is POSTed to it
// with the session's headers, and every answer is read to its end. Every
// request is answered (an error answer, or a stream that ends), and every
// event carries JSON.
//
// Input: message bodies separated by NUL bytes.

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/SessionTransport.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;
using platform::mcp::EventStream;
using platform::mcp::TransportAnswer;
using platform::mcp::TransportRequest;

constexpr int port = 8723;
const std::string sessionID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// Runs one coroutine on `io` to its end.
void run(asio::io_context& io, asio::awaitable<void> work) {
    bool ended = false;
    asio::co_spawn(io, std::move(work), [&ended](const std::exception_ptr& failure) {
        require(!failure, "no coroutine ends in an exception");
        ended = true;
    });
    io.restart();
    io.run();
    require(ended, "every request is answered");
}

template <class T>
T run(asio::io_context& io, asio::awaitable<T> work) {
    std::optional<T> result;
    // Named, so that it outlives the coroutine that uses its captures.
    auto keep = [&result, &work]() -> asio::awaitable<void> { result.emplace(co_await std::move(work)); };
    run(io, keep());
    return std::move(*result);
}

TransportRequest post(std::string body, bool withSession) {
    TransportRequest request;
    request.method = "POST";
    request.path = "/mcp";
    request.headers = {{"Host", "127.0.0.1:" + std::to_string(port)},
                       {"Accept", "application/json, text/event-stream"},
                       {"Content-Type", "application/json"}};
    if (withSession) {
        request.headers["MCP-Session-Id"] = sessionID;
        request.headers["MCP-Protocol-Version"] = "2025-06-18";
    }
    request.body = std::move(body);
    return request;
}

// Reads an answer to its end: a stream's events each carry JSON (or nothing,
// for a priming event). The server answers on the loop, so the loop runs
// until the work the request started is done.
void readToEnd(asio::io_context& io, const TransportAnswer& answer) {
    io.restart();
    io.run();
    if (answer.kind != TransportAnswer::Kind::stream) {
        require(answer.kind != TransportAnswer::Kind::error || answer.body.has_value(), "an error has a body");
        return;
    }
    require(answer.stream != nullptr, "a stream answer has a stream");
    while (true) {
        const auto item = run(io, answer.stream->next());
        const auto* chunk = std::get_if<std::string>(&item);
        if (chunk == nullptr) {
            return;
        }
        const auto data = chunk->find("data: ");
        require(data != std::string::npos, "an event has a data line");
        const auto json = chunk->substr(data + 6, chunk->size() - data - 6 - 2);
        require(json.empty() || platform::mcp::parseJSON(json).has_value(), "an event's data is JSON");
    }
}

std::shared_ptr<FixtureAppProvider> fixtureProvider() {
    auto rules = FixtureRules::load(std::filesystem::path(ORVANTA_FIXTURES_DIR) / "sample.json");
    require(rules.has_value(), "the sample fixture loads");
    return std::make_shared<FixtureAppProvider>(std::move(rules).value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto provider = fixtureProvider();
    asio::io_context io;
    const auto transport = platform::mcp::SessionTransport::make(
        [] { return sessionID; }, platform::mcp::ValidationPipeline::loopback(port), std::nullopt);
    auto server = run(io, makeSessionServer(MCPToolRegistry::make(provider), io.get_executor(), sessionID));
    require(server.has_value(), "the session server is made");
    require((*server)->start(*transport).has_value(), "the session server starts");

    const std::string initialize =
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("capabilities":{},"clientInfo":{"name":"fuzz","version":"1"}}})";
    readToEnd(io, transport->handleRequest(post(initialize, false)));

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (true) {
        const auto end = input.find('\0');
        readToEnd(io, transport->handleRequest(post(std::string(input.substr(0, end)), true)));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }

    run(io, (*server)->stop());
    transport->disconnect();
    return 0;
}
