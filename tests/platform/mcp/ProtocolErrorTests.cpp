/*
 * Tests how ProtocolError turns each kind and optional detail into a JSON-RPC code and message,
 * how TransportAnswer::error wraps one in a JSON-RPC error body with a null id and ordered
 * headers, and how TransportRequest::header finds and joins header values without regard to case.
 * Each test runs a table of cases and names the current row with SCOPED_TRACE so a failure shows
 * which row broke.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "McpTestSupport.h"
#include "platform/mcp/ProtocolError.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;

// A message is the kind's base text, then ": " and the detail when one is given. An empty detail
// still counts as given, so invalidParams with "" yields "Invalid params: " with the separator and
// nothing after it.
TEST(ProtocolErrorTest, CodesAndMessagesOfEveryKind) {
    struct Case {
        Kind kind;
        std::optional<std::string> detail;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {Kind::parseError, std::nullopt, -32700, "Parse error: Invalid JSON"},
        {Kind::parseError, "Empty request body", -32700, "Parse error: Invalid JSON: Empty request body"},
        {Kind::invalidRequest, std::nullopt, -32600, "Invalid Request"},
        {Kind::invalidRequest, "Method Not Allowed", -32600, "Invalid Request: Method Not Allowed"},
        {Kind::methodNotFound, "Unknown method: x/y", -32601, "Method not found: Unknown method: x/y"},
        {Kind::invalidParams, "", -32602, "Invalid params: "},
        {Kind::internalError, std::nullopt, -32603, "Internal error"},
        {Kind::connectionClosed, std::nullopt, -32000, "Connection closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProtocolError error{c.kind, c.detail};
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        const auto object = error.toJSON();
        EXPECT_EQ(object["code"], c.code);
        EXPECT_EQ(object["message"], c.message);
        // toJSON adds data.detail only when a detail exists; the invalidParams row shows that an
        // empty string still produces a data object.
        if (c.detail) {
            EXPECT_EQ(object["data"], json({{"detail", *c.detail}}));
        } else {
            EXPECT_FALSE(object.contains("data"));
        }
    }
}

TEST(TransportAnswerTest, ErrorAnswerCarriesJSONBodyAndHeaders) {
    // The headers come in a fixed order: Content-Type first, then MCP-Session-Id from the session
    // argument, then the extra headers in the order they were passed.
    const auto answer = TransportAnswer::error(405, {Kind::invalidRequest, "Method Not Allowed"}, "ABC",
                                               {{"Allow", "GET, POST, DELETE"}});
    EXPECT_EQ(answer.kind, TransportAnswer::Kind::error);
    EXPECT_EQ(answer.status, 405);
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "application/json"}, {"MCP-Session-Id", "ABC"}, {"Allow", "GET, POST, DELETE"}};
    EXPECT_EQ(answer.headers, headers);
    ASSERT_TRUE(answer.body);
    EXPECT_EQ(json::parse(*answer.body),
              json({{"jsonrpc", "2.0"},
                    {"id", nullptr},
                    {"error", {{"code", -32600}, {"message", "Invalid Request: Method Not Allowed"}}}}));

    // When no session id is passed, the MCP-Session-Id header is left out entirely, not sent with
    // an empty value.
    const auto withoutSession = TransportAnswer::error(500, {Kind::internalError, std::nullopt});
    EXPECT_FALSE(testing::headerOf(withoutSession, "MCP-Session-Id"));
}

TEST(TransportRequestTest, HeaderNamesIgnoreCaseAndSpellingsJoin) {
    TransportRequest request;
    // Names of one length side by side, a name that begins another, and
    // spellings of one name between others.
    request.headers = {{"accept", "text/event-stream"}, {"MCP-Session-Id", "S"},  {"Accept", "application/json"},
                       {"Content-Length", "12"},        {"Content-Type", "a/b"}, {"Content", "c"},
                       {"content-TYPE", "c/d"},         {"X-A", "1"},            {"x-b", "2"},
                       {"X-a", "3"}};
    // A name must match a whole spelling, ignoring case. A prefix such as "Content-" and a near
    // miss such as "MCP-Session-Ie" find nothing, and so does the empty name. Byte order puts
    // upper case first, so "Content-Type" ("a/b") comes before "content-TYPE" ("c/d") and "X-A"
    // ("1") before "X-a" ("3"), giving "a/b, c/d" and "1, 3".
    const struct {
        const char* name;
        std::optional<std::string_view> value;
    } cases[] = {
        {"mcp-session-id", "S"},
        {"MCP-Session-Id", "S"},
        // Joined in the byte order of the spellings, whatever was asked.
        {"ACCEPT", "application/json, text/event-stream"},
        {"accept", "application/json, text/event-stream"},
        {"content-length", "12"},
        {"Content-Type", "a/b, c/d"},
        {"content", "c"},
        {"X-A", "1, 3"},
        {"X-B", "2"},
        {"Host", std::nullopt},
        {"Content-", std::nullopt},
        {"MCP-Session-Ie", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(request.header(c.name), c.value);
        // The second lookup must return the same text, so a cached joined value cannot grow on
        // repeated calls.
        EXPECT_EQ(request.header(c.name), c.value);  // a joined value is kept, not joined again
    }
}

}  // namespace
}  // namespace orvanta::platform::mcp
