#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "OrvantaMCPHost/MCPHTTPServer/JSONRPCMessage.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta {
namespace {

using nlohmann::json;
using Message = JSONRPCMessage;

TEST(JSONRPCMessage, DecodesRequestsNotificationsAndResponses) {
    struct Case {
        const char* text;
        Message expected;
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})",
         {Message::Request{std::int64_t{1}, "initialize", json::object()}}},
        {R"({"jsonrpc":"2.0","id":"a-1","method":"tools/list"})", {Message::Request{"a-1", "tools/list", std::nullopt}}},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":null})", {Message::Request{std::int64_t{1}, "ping", std::nullopt}}},
        {R"({"jsonrpc":"2.0","method":"initialize","params":{}})", {Message::Notification{"initialize", json::object()}}},
        {R"({"jsonrpc":"2.0","id":null,"method":"initialize"})", {Message::Notification{"initialize", std::nullopt}}},
        {R"({"jsonrpc":"2.0","id":7,"result":{"tools":[]}})",
         {Message::Response{std::int64_t{7}, Message::Result{json{{"tools", json::array()}}}}}},
        {R"({"jsonrpc":"2.0","result":0})", {Message::Response{std::nullopt, Message::Result{0}}}},
        // "error" wins over "result".
        {R"({"jsonrpc":"2.0","id":2,"result":{},"error":{"code":-32601,"message":"Method not found","data":{"detail":"x"}}})",
         {Message::Response{std::int64_t{2}, Message::Failure{-32601, "Method not found", json{{"detail", "x"}}}}}},
        {R"({"jsonrpc":"2.0","id":2,"result":{},"error":null})",
         {Message::Response{std::int64_t{2}, Message::Result{json::object()}}}},
        {R"({"jsonrpc":"2.0","id":9223372036854775807,"method":"m","extra":true})",
         {Message::Request{std::int64_t{9223372036854775807}, "m", std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = Message::decode(std::string_view(c.text));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, c.expected);
    }
}

TEST(JSONRPCMessage, RefusesMalformedMessagesWithADescription) {
    struct Case {
        const char* text;
        std::optional<std::string> description;  // checked when given
    };
    const Case cases[] = {
        {R"({"jsonrpc":"1.0","id":1,"method":"initialize"})", "Unsupported JSON-RPC version: 1.0"},
        {R"({"jsonrpc":"","id":1,"method":"initialize"})", "Unsupported JSON-RPC version: "},
        {R"({"jsonrpc":"2.0","id":1})", "Neither a request, a notification nor a response"},
        {R"({"jsonrpc":"2.0","id":1,"result":null})", "Neither a request, a notification nor a response"},
        {R"({"jsonrpc":"2.0"})", "Neither a request, a notification nor a response"},
        {R"({"id":1,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":null,"id":1,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":2.0,"id":1,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":true,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":{},"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"initialize"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":1,"method":7})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":1,"error":{"message":"no code"}})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":1,"error":"text"})", std::nullopt},
        {R"([{"jsonrpc":"2.0","id":1,"method":"initialize"}])", std::nullopt},
        {R"("initialize")", std::nullopt},
        {R"({"jsonrpc":"2.0",)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = Message::decode(std::string_view(c.text));
        ASSERT_FALSE(decoded);
        EXPECT_FALSE(decoded.error().empty());
        if (c.description) {
            EXPECT_EQ(decoded.error(), *c.description);
        }
    }
}

// The members kept are copied, and copying recurses: a body of brackets
// nested a hundred thousand deep crashed the endpoint before any session.
TEST(JSONRPCMessage, RefusesBodiesNestedBeyondTheMessageDepth) {
    const auto initializeWithParams = [](int arrays) {
        return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}";
    };
    EXPECT_TRUE(Message::decode(std::string_view(initializeWithParams(511))));  // 512 levels with the message
    for (const int arrays : {512, 100000}) {
        SCOPED_TRACE(arrays);
        const auto decoded = Message::decode(std::string_view(initializeWithParams(arrays)));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), "The data is not valid JSON");
        platform::mcp::TransportRequest request;
        request.method = "POST";
        request.body = initializeWithParams(arrays);
        EXPECT_FALSE(isInitializeRequest(request));
    }
}

TEST(JSONRPCMessage, EncodesMembersInTheirFixedOrder) {
    struct Case {
        Message message;
        const char* expected;
    };
    const Case cases[] = {
        {{Message::Request{"r", "tools/call", json{{"name", "list_apps"}}}},
         R"({"jsonrpc":"2.0","id":"r","method":"tools/call","params":{"name":"list_apps"}})"},
        {{Message::Request{std::int64_t{3}, "ping", std::nullopt}}, R"({"jsonrpc":"2.0","id":3,"method":"ping"})"},
        {{Message::Notification{"notifications/initialized", std::nullopt}},
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})"},
        {{Message::Response{std::nullopt, Message::Result{json::object()}}}, R"({"jsonrpc":"2.0","result":{}})"},
        {{Message::Response{std::int64_t{4}, Message::Failure{-32600, "Invalid Request", std::nullopt}}},
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"Invalid Request"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.message.encode().dump(), c.expected);
        const auto decoded = Message::decode(std::string_view(c.expected));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.message);
    }
}

TEST(InitializeRecognition, OnlyAPostedInitializeRequestCounts) {
    const std::string initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    struct Case {
        const char* name;
        std::string method;
        std::optional<std::string> body;
        bool expected;
    };
    const Case cases[] = {
        {"numeric id", "POST", initialize, true},
        {"string id", "POST", R"({"jsonrpc":"2.0","id":"x","method":"initialize","params":{}})", true},
        {"without id", "POST", R"({"jsonrpc":"2.0","method":"initialize","params":{}})", false},
        {"null id", "POST", R"({"jsonrpc":"2.0","id":null,"method":"initialize","params":{}})", false},
        {"version 1.0", "POST", R"({"jsonrpc":"1.0","id":1,"method":"initialize","params":{}})", false},
        {"no version", "POST", R"({"id":1,"method":"initialize","params":{}})", false},
        {"GET", "GET", initialize, false},
        {"lower-case post", "post", initialize, false},
        {"no body", "POST", std::nullopt, false},
        {"empty body", "POST", "", false},
        {"batch", "POST", "[" + initialize + "]", false},
        {"capital I", "POST", R"({"jsonrpc":"2.0","id":1,"method":"Initialize"})", false},
        {"tools/list", "POST", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", false},
        {"response", "POST", R"({"jsonrpc":"2.0","id":1,"result":{}})", false},
        {"not JSON", "POST", "initialize", false},
        {"bad id type", "POST", R"({"jsonrpc":"2.0","id":true,"method":"initialize"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::mcp::TransportRequest request;
        request.method = c.method;
        request.body = c.body;
        request.path = "/mcp";
        EXPECT_EQ(isInitializeRequest(request), c.expected);
    }
}

}  // namespace
}  // namespace orvanta
