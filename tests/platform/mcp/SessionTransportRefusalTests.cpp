/*
 * Checks each refusal SessionTransport::handleRequest can give, and the order of its checks. For
 * every case the test puts a fresh session into a set state and sends one crafted request. A row
 * gives that state, the request, the expected HTTP status, the JSON-RPC code and message, whether
 * MCP-Session-Id echoes the session, and any Allow header. A second test gives the transport
 * generated session ids that contain anything other than printable ASCII, and checks that
 * initialize fails with a 500 and no session is set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SessionFixture.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;
using namespace testing;

// Each value names the state prepare() builds before the row's request is sent.
enum class Start { fresh, initialized, terminated, withStandaloneStream };

struct Refusal {
    std::string name;
    Start setup;
    std::function<TransportRequest()> request;
    int status;
    int code;
    std::string message;
    // Set only on rows whose session has an id. Rows that start fresh have no session yet, so
    // their refusals carry no MCP-Session-Id header.
    bool carriesSessionID;
    std::optional<std::string> allow = std::nullopt;
};

// Sets the header through the container's operator[], so a spelling already present, such as the
// Host set by get, has its value replaced rather than a second entry added.
TransportRequest with(TransportRequest request, const std::string& header, const std::string& value) {
    request.headers[header] = value;
    return request;
}

TransportRequest withMethod(TransportRequest request, std::string method) {
    request.method = std::move(method);
    return request;
}

// A tools/list request with id 2, used wherever a row needs an ordinary request.
std::string listTools() { return requestBody(2, "tools/list"); }

// Each row also breaks the checks that come after its own, so the row's
// refusal must be the first in the order.
std::vector<Refusal> refusals() {
    // The version-refusal message must list exactly these versions, comma separated, after
    // "Supported: ".
    const std::string supported = "2024-11-05, 2025-03-26, 2025-06-18, 2025-11-25";
    // The extra faults show the order of the checks. A terminated session beats a bad method. A
    // bad method beats a bad Host. An empty body beats a bad Host. A bad Host beats a bad Origin,
    // which beats Accept, which beats Content-Type, which beats the version header, which beats a
    // missing session header. A second initialize is refused even though its session id and
    // version header are also wrong. The lower-case "patch" row shows that method names are
    // compared exactly.
    return {
        {"terminated before anything", Start::terminated,
         [] { return withMethod(post(""), "PUT"); }, 404, -32600,
         "Invalid Request: Not Found: Session has been terminated", true},
        {"terminated GET", Start::terminated, [] { return get(sessionID); }, 404, -32600,
         "Invalid Request: Not Found: Session has been terminated", true},
        {"method not allowed", Start::initialized,
         [] { return with(withMethod(post(""), "PUT"), "Host", "evil:1"); }, 405, -32600,
         "Invalid Request: Method Not Allowed", true, "GET, POST, DELETE"},
        {"lower-case patch", Start::fresh, [] { return withMethod(post(""), "patch"); }, 405, -32600,
         "Invalid Request: Method Not Allowed", false, "GET, POST, DELETE"},
        {"empty body", Start::initialized, [] { return with(post(""), "Host", "evil:1"); }, 400, -32700,
         "Parse error: Invalid JSON: Empty request body", true},
        {"absent body", Start::initialized, [] { return with(post(std::nullopt), "Accept", "*/*"); }, 400, -32700,
         "Parse error: Invalid JSON: Empty request body", true},
        {"batch with initialize", Start::initialized,
         [] { return with(post("[" + initializeBody(1, "2025-06-18") + "]", sessionID), "Host", "evil:1"); }, 400,
         -32700, "Parse error: Invalid JSON: Invalid JSON-RPC message", true},
        {"not JSON", Start::fresh, [] { return with(post("{\"id\":"), "Host", "evil:1"); }, 400, -32700,
         "Parse error: Invalid JSON: Invalid JSON-RPC message", false},
        {"response without id", Start::initialized, [] { return post(R"({"jsonrpc":"2.0","result":{}})", sessionID); },
         400, -32700, "Parse error: Invalid JSON: Invalid JSON-RPC message", true},
        {"host", Start::initialized,
         [] { return with(with(post(listTools(), sessionID), "Host", "example.com:8723"), "Origin", "http://evil"); },
         421, -32600, "Invalid Request: Misdirected Request: Host header not allowed", true},
        {"host on initialize", Start::fresh,
         [] { return with(post(initializeBody(1, "2025-06-18")), "Host", "localhost"); }, 421, -32600,
         "Invalid Request: Misdirected Request: Host header not allowed", false},
        {"origin", Start::initialized,
         [] { return with(with(post(listTools(), sessionID), "Origin", "http://evil"), "Accept", "text/html"); }, 403,
         -32600, "Invalid Request: Forbidden: Origin not allowed", true},
        {"post accept", Start::initialized,
         [] { return with(with(post(listTools(), sessionID), "Accept", "application/json"), "Content-Type", "text/plain"); },
         406, -32600,
         "Invalid Request: Not Acceptable: Client must accept both application/json and text/event-stream", true},
        {"initialize accept", Start::fresh,
         [] { return with(post(initializeBody(1, "2025-06-18")), "Accept", "application/json"); }, 406, -32600,
         "Invalid Request: Not Acceptable: Client must accept both application/json and text/event-stream", false},
        {"get accept", Start::initialized, [] { return with(get(std::nullopt), "Accept", "*/*"); }, 406, -32600,
         "Invalid Request: Not Acceptable: Client must accept text/event-stream", true},
        {"content type", Start::initialized,
         [] { return with(with(post(listTools(), sessionID), "Content-Type", "text/plain"), "MCP-Protocol-Version", "x"); },
         415, -32600, "Invalid Request: Unsupported Media Type: Content-Type must be application/json", true},
        {"protocol version", Start::initialized,
         [] { return with(post(listTools()), "MCP-Protocol-Version", "1999-01-01"); }, 400, -32600,
         "Invalid Request: Bad Request: Unsupported protocol version: 1999-01-01. Supported: " + supported, true},
        {"no session yet", Start::fresh, [] { return post(listTools(), sessionID); }, 400, -32600,
         "Invalid Request: Bad Request: Session not initialized", false},
        {"notification before initialize", Start::fresh,
         [] { return post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", sessionID); }, 400, -32600,
         "Invalid Request: Bad Request: Session not initialized", false},
        {"session header missing", Start::initialized, [] { return post(listTools()); }, 400, -32600,
         "Invalid Request: Bad Request: Missing MCP-Session-Id header", true},
        {"delete without session header", Start::initialized,
         [] { return withMethod(get(std::nullopt), "DELETE"); }, 400, -32600,
         "Invalid Request: Bad Request: Missing MCP-Session-Id header", true},
        {"session header wrong", Start::initialized, [] { return post(listTools(), "OTHER"); }, 404, -32600,
         "Invalid Request: Not Found: Invalid or expired session ID", true},
        {"second initialize", Start::initialized,
         [] { return with(post(initializeBody(9, "2025-06-18"), "OTHER"), "MCP-Protocol-Version", "x"); }, 400, -32600,
         "Invalid Request: Bad Request: Session already initialized", true},
        {"second GET stream", Start::withStandaloneStream, [] { return get(sessionID); }, 409, -32600,
         "Invalid Request: Conflict: Only one SSE stream is allowed per session", true},
        {"unknown Last-Event-ID", Start::initialized,
         [] { return with(get(sessionID), "Last-Event-ID", "1_99"); }, 400, -32600,
         "Invalid Request: Invalid Last-Event-ID", true},
    };
}

class SessionTransportRefusalTest : public SessionFixture {
protected:
    // A fresh session is left as it is. Every other state first sends initialize and drains its
    // stream. A terminated session also sends a DELETE that must succeed, and the standalone state
    // opens a GET stream.
    void prepare(Start setup) {
        if (setup == Start::fresh) {
            return;
        }
        initialize();
        if (setup == Start::terminated) {
            ASSERT_EQ(send(withMethod(get(sessionID), "DELETE")).status, 200);
        }
        if (setup == Start::withStandaloneStream) {
            standalone = send(get(sessionID)).stream;
            ASSERT_TRUE(standalone);
        }
    }
    // Keeping this stream alive keeps the session's one standalone slot taken, so the second-GET
    // row gets its conflict.
    std::shared_ptr<EventStream> standalone;
};

TEST_F(SessionTransportRefusalTest, RefusalsInCheckOrder) {
    for (const auto& row : refusals()) {
        SCOPED_TRACE(row.name);
        // Each row reopens the session, because states such as terminated or initialized cannot be
        // undone by later requests.
        open(sessionID);
        prepare(row.setup);
        const auto answer = send(row.request());
        EXPECT_EQ(answer.kind, TransportAnswer::Kind::error);
        EXPECT_EQ(answer.status, row.status);
        // Every refusal is a plain JSON error body with a null id and no stream, whichever check
        // produced it.
        EXPECT_EQ(headerOf(answer, "Content-Type"), "application/json");
        EXPECT_EQ(headerOf(answer, "MCP-Session-Id"),
                  row.carriesSessionID ? std::optional<std::string>(sessionID) : std::nullopt);
        EXPECT_EQ(headerOf(answer, "Allow"), row.allow);
        EXPECT_FALSE(answer.stream);
        ASSERT_TRUE(answer.body);
        EXPECT_EQ(json::parse(*answer.body),
                  json({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", row.code}, {"message", row.message}}}}));
    }
}

// Rejected ids include the empty string, a space, a NUL byte, a tab, non-ASCII bytes and DEL. The
// "!~" case covers the lowest and highest printable non-space ASCII characters.
TEST(SessionTransportSessionIDTest, GeneratedIDsOutsidePrintableASCIIAreRefused) {
    TestLoop io;
    const std::vector<std::string> invalidIDs = {"", "has space", std::string("nul\0", 4), "tab\t", "caf\xc3\xa9", "del\x7f"};
    for (const auto& id : invalidIDs) {
        SCOPED_TRACE(id);
        const auto transport = SessionTransport::make([id] { return id; }, ValidationPipeline::loopback(testPort), std::nullopt);
        const auto answer = io.call([&] { return transport->handleRequest(post(initializeBody(1, "2025-06-18"))); });
        EXPECT_EQ(answer.status, 500);
        EXPECT_FALSE(headerOf(answer, "MCP-Session-Id"));
        ASSERT_TRUE(answer.body);
        const auto body = json::parse(*answer.body);
        EXPECT_EQ(body["error"]["code"], -32603);
        // The detail itself begins with "Internal error: ", and the kind's prefix is added in
        // front of it again.
        EXPECT_EQ(body["error"]["message"], "Internal error: Internal error: Invalid session ID generated");
        // A refused id must leave the transport without a session, so a later initialize could
        // still succeed.
        EXPECT_FALSE(transport->sessionID());
    }
    const auto printable = SessionTransport::make([] { return std::string("!~"); }, ValidationPipeline::loopback(testPort), std::nullopt);
    EXPECT_EQ(io.call([&] { return printable->handleRequest(post(initializeBody(1, "2025-06-18"))); }).status, 200);
    EXPECT_EQ(printable->sessionID(), "!~");
}

}  // namespace
}  // namespace orvanta::platform::mcp
