/*
 * Drives the tool registry through a real MCP server. The fixture builds a server with a tools
 * capability on an io_context, registers a registry over fake providers, and feeds JSON-RPC
 * requests through ServerMessages. Each request runs the context until it has no work left and
 * then restarts it, so requests are answered one at a time. The tests check three things:
 * tools/list matches the registry's own list result, tools/call answers known and unknown names as
 * results, and a missing or non-string name is a protocol error.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "platform/mcp/Server.h"
#include "tests/support/ServerMessages.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;

// Registration seen through the server object: what a session's client gets
// back for tools/list and tools/call.
class MCPToolRegistryRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider->appsReply = std::vector<ServiceApp>{testing::app("A1", "Sample")};
        messages = std::make_unique<testing::ServerMessages>(
            platform::mcp::Server::make(context.get_executor(), {"Orvanta", "0"}, {{"tools", json::object()}}));
        // registerOn is called on a temporary registry, so whatever it installs on the server must
        // keep working after that registry is destroyed at the end of this statement. appsReply is
        // set first so that list_apps has one app to report.
        MCPToolRegistry::make(provider).registerOn(messages->server());
    }
    // Stopping goes through run so the server's shutdown finishes before messages, provider and
    // context are destroyed in reverse declaration order.
    void TearDown() override { run(messages->stop()); }

    json answer(json message) {
        std::optional<json> response;
        // The by-reference captures stay valid because run does not return until the context has
        // no work left. If no reply was produced, response stays empty and answer returns null.
        auto answering = [&]() -> asio::awaitable<void> { response = co_await messages->answer(std::move(message)); };
        run(answering());
        return response.value_or(json());
    }

    void run(asio::awaitable<void> work) {
        asio::co_spawn(context, std::move(work), asio::detached);
        context.run();
        // An io_context that has run out of work stays stopped, so without restart the next run()
        // would return at once and the next request would never be answered.
        context.restart();
    }

    static json request(const std::string& method, std::optional<json> params = std::nullopt) {
        json message = {{"jsonrpc", "2.0"}, {"id", 7}, {"method", method}};
        // Params are left out of the message entirely when absent, rather than sent as null.
        if (params) {
            message["params"] = *params;
        }
        return message;
    }

    asio::io_context context;
    std::shared_ptr<testing::FakeProviders> provider = std::make_shared<testing::FakeProviders>();
    std::unique_ptr<testing::ServerMessages> messages;
};

TEST_F(MCPToolRegistryRegistrationTest, ListsTheToolsWithOrWithoutACursor) {
    const json expected = MCPToolRegistry::make(provider).listResult();
    EXPECT_EQ(answer(request("tools/list")).at("result"), expected);
    EXPECT_EQ(answer(request("tools/list", json{{"cursor", "next"}})).at("result"), expected);
    // With no nextCursor the list is a single page, so the cursor in the second request is ignored
    // rather than answered with an error or a later page.
    EXPECT_FALSE(expected.contains("nextCursor"));
}

TEST_F(MCPToolRegistryRegistrationTest, CallsToolsAndAnswersUnknownNamesAsResults) {
    EXPECT_EQ(answer(request("tools/call", json{{"name", "list_apps"}})).at("result").at("structuredContent"),
              json::parse(R"({"apps":[{"bundleID":"com.example.A1","id":"A1","name":"Sample"}],"totalCount":1})"));
    EXPECT_EQ(answer(request("tools/call", json{{"name", "list_builds"}, {"arguments", json::object()}})).at("result"),
              testing::toolResultTree(MCPToolRegistry::unknownToolResult("list_builds")));
}

TEST_F(MCPToolRegistryRegistrationTest, RefusesACallWithoutAToolNameAsInvalidParams) {
    for (const json& params : {json::object(), json{{"name", nullptr}}, json{{"name", 3}}}) {
        SCOPED_TRACE(params.dump());
        json response = answer(request("tools/call", params));
        ASSERT_TRUE(response.contains("error")) << response.dump();
        // -32602 is the JSON-RPC invalid-params code. The request count after the loop shows each
        // refusal happens before any provider is asked.
        EXPECT_EQ(response.at("error").at("code"), -32602);
    }
    EXPECT_EQ(provider->requestCount(), 0u);
}

}  // namespace
}  // namespace orvanta
