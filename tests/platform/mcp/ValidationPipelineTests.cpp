/*
 * Feeds a table of requests through a ValidationPipeline built for loopback port 8723 and checks
 * that each one passes or is refused with the expected HTTP status and JSON-RPC error body. Cases
 * where two headers fail at once pin part of the order of checks: Host before Origin, Origin
 * before Accept, Accept before Content-Type, and protocol version before session. requestFor
 * builds each request from defaults that pass for POST and GET and applies the case's overrides.
 * validate also gets the method, the session the server holds and whether the request is an
 * initialize.
 */
#include <gtest/gtest.h>

#include "McpTestSupport.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;

// One row: the request to build, the outcome expected, and the server state passed beside the
// request to validate.
struct Case {
    std::string name;
    std::string method;
    std::map<std::string, std::string> headers;  // replaces the passing defaults; "" value removes
    int status;  // 0: passes
    std::string detail;
    // Marks the request as an initialize, which skips the protocol-version and session checks, as
    // the case passing with a bad version and no session header shows.
    bool initialize;
    // The session the server holds; std::nullopt means none yet, which a GET is refused for with
    // "Session not initialized".
    std::optional<std::string> sessionID;
};

using Headers = std::map<std::string, std::string>;

Case passes(std::string name, std::string method, Headers headers, bool initialize = false,
            std::optional<std::string> sessionID = "S1") {
    // The default session "S1" matches the default MCP-Session-Id header, so the session check
    // passes unless a case changes one of them.
    return {std::move(name), std::move(method), std::move(headers), 0, "", initialize, std::move(sessionID)};
}

// Refusals always pass initialize as false, so none of them skips the version and session checks.
Case refused(std::string name, std::string method, Headers headers, int status, std::string detail,
             std::optional<std::string> sessionID = "S1") {
    return {std::move(name), std::move(method), std::move(headers), status, std::move(detail), false,
            std::move(sessionID)};
}

TransportRequest requestFor(const Case& c) {
    TransportRequest request;
    request.method = c.method;
    // Host and session go on every request; POST also gets both media types and a JSON
    // Content-Type, GET gets only the event-stream Accept, and DELETE gets neither.
    request.headers = {{"Host", "127.0.0.1:8723"}, {"MCP-Session-Id", "S1"}};
    if (c.method == "POST") {
        request.headers["Accept"] = "application/json, text/event-stream";
        request.headers["Content-Type"] = "application/json";
    } else if (c.method == "GET") {
        request.headers["Accept"] = "text/event-stream";
    }
    for (const auto& [name, value] : c.headers) {
        // An empty override removes that exact spelling, so removing "MCP-Session-Id" and then
        // adding "mcp-session-id" leaves only the lowercase one, which the pipeline must still
        // find.
        if (value.empty()) {
            request.headers.erase(name);
        } else {
            // A new spelling such as "accept" is added beside the default "Accept", so the
            // pipeline sees both lines of the header.
            request.headers[name] = value;
        }
    }
    return request;
}

// The refusal message lists the versions oldest first, while supportedProtocolVersions returns
// them latest first.
const std::string supported = "2024-11-05, 2025-03-26, 2025-06-18, 2025-11-25";
const std::string postAccept = "Not Acceptable: Client must accept both application/json and text/event-stream";
const std::string badType = "Unsupported Media Type: Content-Type must be application/json";

TEST(ValidationPipelineTest, ChecksInOrder) {
    const std::vector<Case> cases = {
        passes("all pass", "POST", {}),
        passes("host missing passes", "POST", {{"Host", ""}}),
        passes("host localhost", "POST", {{"Host", "localhost:8723"}}),
        passes("host ipv6", "POST", {{"Host", "[::1]:8723"}}),
        refused("host capitals", "POST", {{"Host", "LOCALHOST:8723"}}, 421, "Misdirected Request: Host header not allowed"),
        refused("host without port", "POST", {{"Host", "localhost"}}, 421, "Misdirected Request: Host header not allowed"),
        refused("other host", "POST", {{"Host", "example.com:8723"}}, 421, "Misdirected Request: Host header not allowed"),
        refused("other port", "POST", {{"Host", "127.0.0.1:8724"}}, 421, "Misdirected Request: Host header not allowed"),
        refused("host before origin", "POST", {{"Host", "evil:8723"}, {"Origin", "http://evil"}}, 421, "Misdirected Request: Host header not allowed"),
        passes("origin loopback", "POST", {{"Origin", "http://127.0.0.1:8723"}}),
        passes("origin localhost", "POST", {{"Origin", "http://localhost:8723"}}),
        passes("origin ipv6", "POST", {{"Origin", "http://[::1]:8723"}}),
        refused("origin https", "POST", {{"Origin", "https://localhost:8723"}}, 403, "Forbidden: Origin not allowed"),
        refused("origin other", "POST", {{"Origin", "http://evil.example"}}, 403, "Forbidden: Origin not allowed"),
        refused("origin before accept", "POST", {{"Origin", "null"}, {"Accept", "text/html"}}, 403, "Forbidden: Origin not allowed"),
        passes("accept reversed, blanks", "POST", {{"Accept", "text/event-stream ,   application/json"}}),
        passes("accept with parameters", "POST", {{"Accept", "application/json;q=0.9,text/event-stream;q=1"}}),
        passes("accept joined lines", "POST", {{"Accept", "text/event-stream"}, {"accept", "application/json"}}),
        refused("accept json only", "POST", {{"Accept", "application/json"}}, 406, postAccept),
        refused("accept wildcard", "POST", {{"Accept", "*/*"}}, 406, postAccept),
        refused("accept missing", "POST", {{"Accept", ""}}, 406, postAccept),
        refused("accept before content type", "POST", {{"Accept", "text/event-stream"}, {"Content-Type", "text/plain"}}, 406, postAccept),
        passes("get accept", "GET", {{"Accept", "text/event-stream;q=1"}}),
        refused("get accept json", "GET", {{"Accept", "application/json"}}, 406, "Not Acceptable: Client must accept text/event-stream"),
        refused("get accept wildcard", "GET", {{"Accept", "*/*"}}, 406, "Not Acceptable: Client must accept text/event-stream"),
        passes("delete needs no accept", "DELETE", {{"Accept", "*/*"}}),
        passes("content type charset", "POST", {{"Content-Type", "application/json; charset=utf-8"}}),
        passes("content type blanks", "POST", {{"Content-Type", "  application/json ;x=y"}}),
        refused("content type capitals", "POST", {{"Content-Type", "Application/JSON"}}, 415, badType),
        refused("content type missing", "POST", {{"Content-Type", ""}}, 415, badType),
        refused("content type other", "POST", {{"Content-Type", "text/plain"}}, 415, badType),
        passes("get has no content type", "GET", {{"Content-Type", "text/plain"}}),
        passes("version supported", "POST", {{"MCP-Protocol-Version", "2024-11-05"}}),
        refused("version unsupported", "POST", {{"MCP-Protocol-Version", "1999-01-01"}}, 400, "Bad Request: Unsupported protocol version: 1999-01-01. Supported: " + supported),
        refused("version before session", "DELETE", {{"MCP-Protocol-Version", "2025-11-26"}, {"MCP-Session-Id", ""}}, 400, "Bad Request: Unsupported protocol version: 2025-11-26. Supported: " + supported),
        passes("initialize skips version and session", "POST", {{"MCP-Protocol-Version", "x"}, {"MCP-Session-Id", ""}}, true, std::nullopt),
        refused("no session yet", "GET", {}, 400, "Bad Request: Session not initialized", std::nullopt),
        refused("session header missing", "GET", {{"MCP-Session-Id", ""}}, 400, "Bad Request: Missing MCP-Session-Id header"),
        refused("session header wrong", "DELETE", {{"MCP-Session-Id", "s1"}}, 404, "Not Found: Invalid or expired session ID"),
        passes("session header any case", "POST", {{"MCP-Session-Id", ""}, {"mcp-session-id", "S1"}}),
    };
    const auto pipeline = ValidationPipeline::loopback(8723);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // validate returns nothing when the request passes, and a complete refusal response
        // otherwise.
        const auto refusal = pipeline.validate(requestFor(c), {c.method, c.sessionID, c.initialize});
        if (c.status == 0) {
            // A refusal that was not expected prints its body to show which check failed.
            EXPECT_FALSE(refusal) << (refusal && refusal->body ? *refusal->body : "");
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->status, c.status);
        // The refusal carries the server's session, so with no session the header must be absent.
        EXPECT_EQ(testing::headerOf(*refusal, "MCP-Session-Id"), c.sessionID);
        EXPECT_EQ(testing::headerOf(*refusal, "Content-Type"), "application/json");
        ASSERT_TRUE(refusal->body);
        const auto body = json::parse(*refusal->body);
        // -32600 is JSON-RPC's Invalid Request code; every refusal uses it with a null id, and
        // only the message, prefixed "Invalid Request: ", names the failed check.
        EXPECT_EQ(body["error"]["code"], -32600);
        EXPECT_EQ(body["error"]["message"], "Invalid Request: " + c.detail);
        EXPECT_TRUE(body["id"].is_null());
    }
}

TEST(ValidationPipelineTest, SupportedVersionsLatestFirst) {
    // The list is latest first, and latestProtocolVersion is its first entry.
    EXPECT_EQ(supportedProtocolVersions(),
              (std::vector<std::string>{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"}));
    EXPECT_EQ(latestProtocolVersion(), "2025-11-25");
}

}  // namespace
}  // namespace orvanta::platform::mcp
