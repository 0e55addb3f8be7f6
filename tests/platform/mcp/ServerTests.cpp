/*
 * Tests the Server object on its own, fed one JSON-RPC message at a time through ServerMessages,
 * which returns the written response or nothing. The fixture installs three handlers: tools/list
 * records the params it receives, tools/call refuses a call with no name, and "throws" raises an
 * exception. The tests cover version negotiation, the outcome for every message kind, logging of a
 * handler failure, how ids are written back, defaults for params, replacing a handler, and the
 * start and stop life cycle.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "McpTestSupport.h"
#include "platform/Log.h"
#include "platform/mcp/Server.h"
#include "platform/mcp/SessionTransport.h"
#include "tests/support/ServerMessages.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;
using testing::TestLoop;
using Outcome = Expected<WrittenJSON, ProtocolError>;

class ServerTest : public ::testing::Test {
protected:
    // Each test starts with a server already built by open(), so a test body can send messages
    // straight away.
    ServerTest() { open(); }
    // The destructor stops the last ServerMessages on the loop. open() stops the previous one in
    // the same way before replacing it, so every instance is stopped before it is destroyed.
    ~ServerTest() override { io.run(messages->stop()); }

    // A fresh server object with the handlers installed, in a session of its own.
    void open() {
        if (messages) {
            io.run(messages->stop());
        }
        // The capabilities given here are the ones the initialize test expects to see echoed
        // unchanged in its result.
        messages = std::make_unique<orvanta::testing::ServerMessages>(
            Server::make(io.executor(), ServerInfo{"Example Server", "0"}, {{"tools", {{"listChanged", false}}}}));
        auto& server = messages->server();
        // The handler captures this and runs on the server's strand. That is why received may be
        // read only after io.run has returned.
        server.setRequestHandler("tools/list", [this](json params) -> asio::awaitable<Outcome> {
            received.push_back(params);
            co_return json{{"tools", json::array()}};
        });
        // A refusal is returned as an unexpected ProtocolError. The server turns it into an error
        // response with code -32602 and the detail under data.
        server.setRequestHandler("tools/call", [](json params) -> asio::awaitable<Outcome> {
            if (!params.contains("name")) {
                co_return unexpected(ProtocolError{ProtocolError::Kind::invalidParams, "Missing tool name"});
            }
            co_return json{{"called", params["name"]}};
        });
        // The co_return after the throw makes the lambda a coroutine. Without it, the exception
        // would be thrown when the handler is called, not inside the awaitable the server awaits.
        server.setRequestHandler("throws", [](json) -> asio::awaitable<Outcome> {
            throw std::runtime_error("boom");
            co_return json::object();
        });
    }

    // Returns nullopt when the server writes no response, which is the case for notifications and
    // for a client's responses.
    std::optional<json> handle(const json& message) { return io.run(messages->answer(message)); }
    Server& server() { return messages->server(); }

    // When params is nullopt the key is left out. Passing nullptr instead sends "params": null.
    static json request(const json& id, const std::string& method, std::optional<json> params = std::nullopt) {
        json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
        if (params) {
            message["params"] = *params;
        }
        return message;
    }

    // Every error response built here carries data.detail, which matches how the server reports a
    // refusal, an unknown method or a thrown exception.
    static json error(const json& id, int code, const std::string& message, const std::string& detail) {
        return {{"jsonrpc", "2.0"},
                {"id", id},
                {"error", {{"code", code}, {"message", message}, {"data", {{"detail", detail}}}}}};
    }

    TestLoop io;
    std::unique_ptr<orvanta::testing::ServerMessages> messages;
    std::vector<json> received;  // written on the server's strand, read after run() returns
};

// Known versions are echoed back. A version that is unknown, not a string or missing, and params
// that are not an object, are all answered with "2025-11-25".
TEST_F(ServerTest, InitializeNegotiatesTheVersionOnce) {
    struct Case {
        json params;
        std::string answered;
    };
    const Case cases[] = {
        {{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
        {{{"protocolVersion", "2025-03-26"}}, "2025-03-26"},
        {{{"protocolVersion", "2030-01-01"}}, "2025-11-25"},
        {{{"protocolVersion", 20250618}}, "2025-11-25"},
        {json::object(), "2025-11-25"},
        {json::array({"2024-11-05"}), "2025-11-25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.dump());
        // Each row needs a new server, because a session accepts only one initialize.
        open();
        const auto response = handle(request(1, "initialize", c.params));
        ASSERT_TRUE(response);
        EXPECT_EQ(*response, json({{"jsonrpc", "2.0"},
                                   {"id", 1},
                                   {"result",
                                    {{"protocolVersion", c.answered},
                                     {"capabilities", {{"tools", {{"listChanged", false}}}}},
                                     {"serverInfo", {{"name", "Example Server"}, {"version", "0"}}}}}}));
    }
    // A second initialize on the session is refused by its transport before
    // the server object sees it.
    EXPECT_EQ(handle(request("again", "initialize", json::object())),
              json({{"jsonrpc", "2.0"},
                    {"id", nullptr},
                    {"error", {{"code", -32600}, {"message", "Invalid Request: Bad Request: Session already initialized"}}}}));
}

// The cases show that ping works before initialize and that method names are case sensitive. They
// also show that a message with no id or a null id, or one that carries a result, gets no
// response.
TEST_F(ServerTest, AnswersEveryMethodKind) {
    struct Case {
        std::string name;
        json message;
        std::optional<json> response;
    };
    const std::vector<Case> cases = {
        {"ping before initialize", request(1, "ping"), json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}}},
        {"ping with string id", request("p", "ping", json::object()),
         json{{"jsonrpc", "2.0"}, {"id", "p"}, {"result", json::object()}}},
        {"installed handler", request(2, "tools/call", json{{"name", "x"}}),
         json{{"jsonrpc", "2.0"}, {"id", 2}, {"result", {{"called", "x"}}}}},
        {"handler refusal", request(3, "tools/call", json::object()),
         error(3, -32602, "Invalid params: Missing tool name", "Missing tool name")},
        {"handler throws", request(4, "throws"), error(4, -32603, "Internal error: boom", "boom")},
        {"unknown method", request(5, "resources/list"),
         error(5, -32601, "Method not found: Unknown method: resources/list", "Unknown method: resources/list")},
        {"method names are exact", request(6, "Ping"),
         error(6, -32601, "Method not found: Unknown method: Ping", "Unknown method: Ping")},
        {"notification", json{{"jsonrpc", "2.0"}, {"method", "ping"}}, std::nullopt},
        {"notification with null id", json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"method", "tools/list"}}, std::nullopt},
        {"response", json{{"jsonrpc", "2.0"}, {"id", 9}, {"result", json::object()}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handle(c.message), c.response);
    }
    // This check proves that the tools/list notification with a null id was never dispatched,
    // because that handler would have recorded its params.
    EXPECT_TRUE(received.empty());  // notifications reach no handler
}

// The handler's exception must produce exactly one error record, naming the method and the
// exception text, and still produce an error response.
TEST_F(ServerTest, AHandlerThatThrowsIsLoggedOnceAndAnswered) {
    LogCapture capture;
    EXPECT_EQ(handle(request(4, "throws")), error(4, -32603, "Internal error: boom", "boom"));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].message, "The throws handler failed: boom");
}

TEST_F(ServerTest, AWholeFloatIdIsAnsweredAsAnInteger) {
    // JSON equality calls 7 and 7.0 equal, so compare the written text.
    const auto response = handle(request(7.0, "ping"));
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ((*response)["id"].dump(), "7");
    EXPECT_EQ((*handle(request("7.0", "ping")))["id"].dump(), "\"7.0\"");
}

// A missing params and "params": null both reach the handler as an empty object. An object or an
// array is passed on unchanged.
TEST_F(ServerTest, HandlersReceiveParamsAsSentOrAnEmptyObject) {
    (void)handle(request(1, "tools/list"));
    (void)handle(request(2, "tools/list", nullptr));
    (void)handle(request(3, "tools/list", json{{"cursor", "c"}}));
    (void)handle(request(4, "tools/list", json::array({1})));
    EXPECT_EQ(received, (std::vector<json>{json::object(), json::object(), {{"cursor", "c"}}, json::array({1})}));
}

TEST_F(ServerTest, ALaterHandlerReplacesTheFirst) {
    // Registering a second handler under the same method name replaces the first; only the new
    // result is seen.
    server().setRequestHandler("tools/list", [](json) -> asio::awaitable<Outcome> { co_return json{{"second", true}}; });
    EXPECT_EQ((*handle(request(1, "tools/list")))["result"], json({{"second", true}}));
}

// start returns true only on the first call. Stopping twice does nothing the second time. A server
// stopped before it ever started refuses both start and notify.
TEST_F(ServerTest, StartsOnceOnOneTransport) {
    const auto transport = SessionTransport::make([] { return std::string("S"); }, ValidationPipeline::loopback(1), std::nullopt);
    // start is called through io.call so that it runs on the loop thread, like every other call
    // into the server.
    EXPECT_TRUE(io.call([&] { return server().start(*transport); }));
    EXPECT_FALSE(io.call([&] { return server().start(*transport); }));
    io.run(server().stop());
    io.run(server().stop());

    const auto stopped = Server::make(io.executor(), ServerInfo{"n", "v"}, json::object());
    io.run(stopped->stop());
    EXPECT_FALSE(io.call([&] { return stopped->start(*transport); }));
    EXPECT_FALSE(io.call([&] { return stopped->notify("notifications/message", json::object()); }));
}

}  // namespace
}  // namespace orvanta::platform::mcp
