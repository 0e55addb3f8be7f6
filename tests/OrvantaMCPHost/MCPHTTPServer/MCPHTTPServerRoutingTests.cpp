/*
 * Exercises the MCP endpoint's HTTP routing end to end over raw sockets: refusals and their
 * JSON-RPC error bodies, opening sessions on an event stream, event ids and replay, stream
 * conflicts and drops, DELETE, rejections past the header limits, factory failures, and the
 * idle-session sweep on the manual clock. Most tests use EndpointTest, whose SetUp starts one
 * endpoint; tests that need their own factory or clock steps build an Endpoint directly. Each test
 * opens a session with openSession, then checks both the answer and sessionIDs(), so a refusal can
 * be seen to leave the sessions unchanged.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "EndpointHarness.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "platform/BuildInfo.h"
#include "platform/InfoDictionary.h"
#include "platform/Log.h"
#include "platform/UUID.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::Endpoint;
using testing::Headers;
using testing::RawHTTPClient;
using testing::requestText;

// These are the exact bytes of a protocol-level rejection: the connection closes and the body is
// empty, unlike the JSON-RPC refusals, which carry a JSON error body.
constexpr const char* protocolError400 = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// Session ids must be upper-case hex in 8-4-4-4-12 groups, so a lower-case id fails the match.
bool isUpperCaseUUID(const std::string& text) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text, form);
}

class EndpointTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test when the endpoint cannot start, so no test body runs
    // against a port that is not listening.
    void SetUp() override { ASSERT_TRUE(endpoint_.start()); }

    Endpoint endpoint_;
};

// Takes the headers by value and returns the copy without every header named `name`. The
// comparison is exact, so case matters.
Headers without(Headers headers, const std::string& name) {
    std::erase_if(headers, [&](const auto& header) { return header.first == name; });
    return headers;
}

// A request the endpoint refuses, and the answer it must get.
struct Refusal {
    const char* name;
    std::string request;
    int status;
    // This is the JSON-RPC error code expected in the body. It is 0 for the row without a body,
    // where it is never checked.
    int code;
    std::string message;
    // Says whether the answer must echo the open session's MCP-Session-Id. Refusals made before a
    // session is found carry none.
    bool carriesSession;
    // Only the HEAD row clears this; expectRefused then checks only that the body is empty.
    bool hasBody = true;
    // The expected Allow header. Only the PUT (405) row sets it; every other row expects no Allow
    // header at all.
    std::optional<std::string> allow = std::nullopt;
};

// Every refusal of the endpoint's tables, against an open `session`.
std::vector<Refusal> refusals(const Endpoint& e, const std::string& session) {
    // A freshly made UUID that the endpoint never issued, used for the unknown-session rows.
    const std::string unknown = platform::makeUUIDString();
    // A valid tools/list body with id 2, shared by every row that needs an otherwise acceptable
    // request.
    const std::string list = testing::requestBody(2, "tools/list");
    return {
        {"trailing slash", e.post(testing::initializeBody(), std::nullopt, "/mcp/"), 404, -32600,
         "Invalid Request: Not Found", false},
        {"other path", e.post(testing::initializeBody(), std::nullopt, "/other?x=/mcp"), 404, -32600,
         "Invalid Request: Not Found", false},
        {"no session header", e.post(list), 400, -32600,
         "Invalid Request: Bad Request: Missing MCP-Session-Id header", false},
        {"unknown session", e.post(list, unknown), 404, -32600,
         "Invalid Request: Not Found: Session not found or expired", false},
        {"DELETE without session", requestText("DELETE", "/mcp", e.headers()), 400, -32600,
         "Invalid Request: Bad Request: Missing MCP-Session-Id header", false},
        {"DELETE with unknown session", requestText("DELETE", "/mcp", e.headers(unknown)), 404,
         -32600, "Invalid Request: Not Found: Session not found or expired", false},
        {"OPTIONS without session", requestText("OPTIONS", "/mcp", e.headers()), 400, -32600,
         "Invalid Request: Bad Request: Missing MCP-Session-Id header", false},
        {"HEAD without session", requestText("HEAD", "/mcp", e.headers()), 400, 0, "", false, false},
        {"empty body", e.post("", session), 400, -32700,
         "Parse error: Invalid JSON: Empty request body", true},
        {"batch", e.post(testing::batchOf(testing::initializeBody()), session), 400, -32700,
         "Parse error: Invalid JSON: Invalid JSON-RPC message", true},
        {"PUT", requestText("PUT", "/mcp", e.headers(session), list), 405, -32600,
         "Invalid Request: Method Not Allowed", true, true, "GET, POST, DELETE"},
        {"second initialize", e.post(testing::initializeBody(), session), 400, -32600,
         "Invalid Request: Bad Request: Session already initialized", true},
        {"unsupported protocol version",
         [&] {
             auto headers = e.headers(session);
             // The refusal message lists every supported version, so changing that list changes
             // this expected text too.
             headers.emplace_back("MCP-Protocol-Version", "1999-01-01");
             return requestText("POST", "/mcp", headers, list);
         }(),
         400, -32600,
         "Invalid Request: Bad Request: Unsupported protocol version: 1999-01-01. Supported: 2024-11-05, "
         "2025-03-26, 2025-06-18, 2025-11-25",
         true},
        {"foreign host",
         [&] {
             // Host is replaced rather than added, with the right port kept. The 421 therefore
             // comes from the host name alone.
             auto headers = without(e.headers(session), "Host");
             headers.emplace_back("Host", "example.com:" + std::to_string(e.port()));
             return requestText("POST", "/mcp", headers, list);
         }(),
         421, -32600, "Invalid Request: Misdirected Request: Host header not allowed", true},
        {"foreign origin",
         [&] {
             auto headers = e.headers(session);
             // An Origin is added to headers that are otherwise valid, so the 403 comes from the
             // foreign Origin alone.
             headers.emplace_back("Origin", "http://example.com");
             return requestText("POST", "/mcp", headers, list);
         }(),
         403, -32600, "Invalid Request: Forbidden: Origin not allowed", true},
        {"GET without event streams",
         [&] {
             auto headers = without(e.headers(session), "Accept");
             // Accept no longer offers text/event-stream, so a GET that opens a stream is refused
             // with 406.
             headers.emplace_back("Accept", "application/json");
             return requestText("GET", "/mcp", headers);
         }(),
         406, -32600, "Invalid Request: Not Acceptable: Client must accept text/event-stream", true},
        {"text body",
         [&] {
             auto headers = without(e.headers(session), "Content-Type");
             // A text/plain Content-Type gives 415 even though the body is valid JSON.
             headers.emplace_back("Content-Type", "text/plain");
             return requestText("POST", "/mcp", headers, list);
         }(),
         415, -32600, "Invalid Request: Unsupported Media Type: Content-Type must be application/json", true},
    };
}

// Every refusal reaches the client as an HTTP error whose body is one
// JSON-RPC error with "id" null.
void expectRefused(const Refusal& c, const testing::Response& response, const std::string& session) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(response.head.status, c.status);
    // No refusal may carry a CORS allow header.
    EXPECT_EQ(response.head.count("Access-Control-Allow-Origin"), 0);
    EXPECT_EQ(response.head.header("MCP-Session-Id"),
              c.carriesSession ? std::optional<std::string>(session) : std::nullopt);
    EXPECT_EQ(response.head.header("Allow"), c.allow);
    if (!c.hasBody) {
        EXPECT_TRUE(response.body.empty());
        return;
    }
    EXPECT_EQ(response.head.header("Content-Type"), "application/json");
    // Refusal bodies are sized with a matching Content-Length and never chunked, unlike the
    // event-stream answers.
    EXPECT_EQ(response.head.header("Content-Length"), std::to_string(response.body.size()));
    EXPECT_EQ(response.head.count("Transfer-Encoding"), 0);
    // With exceptions off, bad JSON parses to a discarded value, so the is_object check reports
    // the raw body instead of throwing.
    const json body = json::parse(response.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << response.body;
    EXPECT_EQ(body["jsonrpc"], "2.0");
    // `contains` is checked first, so a body with no id fails the check instead of indexing a
    // missing key.
    EXPECT_TRUE(body.contains("id") && body["id"].is_null());
    EXPECT_EQ(body["error"]["code"], c.code);
    EXPECT_EQ(body["error"]["message"], c.message);
}

TEST_F(EndpointTest, RefusalsReachTheClientAsJSONRPCErrors) {
    RawHTTPClient opener(endpoint_.port());
    const std::string session = endpoint_.openSession(opener);
    for (const auto& refusal : refusals(endpoint_, session)) {
        // Each row gets a fresh connection, so bytes from one answer cannot be read as part of the
        // next.
        RawHTTPClient client(endpoint_.port());
        expectRefused(refusal, client.exchange(refusal.request), session);
    }
    // No refusal may open or end a session, not even the second initialize or the unknown-session
    // rows.
    EXPECT_EQ(endpoint_.sessionIDs(), std::vector<std::string>{session});
}

// Many clients at once, each sending every refusal over and over while the
// open session keeps working: each gets its own answer, nothing else changes.
TEST_F(EndpointTest, RefusalsUnderConcurrentLoadChangeNothing) {
    RawHTTPClient opener(endpoint_.port());
    const std::string session = endpoint_.openSession(opener);
    const auto cases = refusals(endpoint_, session);
    // The load is 8 clients × 5 passes × 17 rows, which makes 680 refusals in all.
    constexpr int clientCount = 8;
    constexpr int passes = 5;
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    for (int index = 0; index < clientCount; ++index) {
        clients.emplace_back([&, index] {
            for (int pass = 0; pass < passes; ++pass) {
                for (std::size_t next = 0; next < cases.size(); ++next) {
                    // Offsetting by index makes client 3 start at row 3, so different refusals
                    // reach the server at the same moment.
                    const auto& refusal = cases[(next + index) % cases.size()];  // a different order each
                    RawHTTPClient client(endpoint_.port());
                    expectRefused(refusal, client.exchange(refusal.request), session);
                    ++answered;
                }
            }
        });
    }
    // The opener keeps listing until every refusal has been answered. `listed` counts those calls
    // and sets their ids: 100, 101, and so on.
    int listed = 0;
    for (; answered < clientCount * passes * static_cast<int>(cases.size()); ++listed) {
        const auto response = opener.exchange(endpoint_.post(testing::requestBody(100 + listed, "tools/list"), session));
        ASSERT_EQ(response.head.status, 200);
        // rfind finds the last event, the response after the priming event. Its id must match this
        // call's id, which shows that answers do not cross between connections.
        EXPECT_EQ(testing::eventData(response.body.substr(response.body.rfind("id: ")))["id"], 100 + listed);
    }
    for (auto& client : clients) {
        client.join();
    }
    // At least one tools/list ran while the refusals were in flight.
    EXPECT_GT(listed, 0);
    EXPECT_EQ(endpoint_.sessionIDs(), std::vector<std::string>{session});
}

TEST_F(EndpointTest, InitializeOpensASessionAnsweredOnAnEventStream) {
    struct Case {
        const char* name;
        std::string target;
        std::vector<std::string> acceptLines;
    };
    // The rows vary the query string and how Accept is split and spaced; each must still open a
    // session.
    const Case cases[] = {
        {"plain", "/mcp", {"application/json, text/event-stream"}},
        {"query string", "/mcp?client=test&x=?", {"application/json, text/event-stream"}},
        {"two Accept lines", "/mcp", {"text/event-stream", "application/json"}},
        {"reversed with blanks", "/mcp", {"text/event-stream ,   application/json"}},
    };
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These headers are built by hand with a localhost Host, and each row adds its own Accept
        // lines.
        Headers headers{{"Host", "localhost:" + std::to_string(endpoint_.port())},
                        {"Content-Type", "application/json"}};
        for (const auto& line : c.acceptLines) {
            headers.emplace_back("Accept", line);
        }
        RawHTTPClient client(endpoint_.port());
        client.send(requestText("POST", c.target, headers, testing::initializeBody()));

        const auto head = client.readHead();
        ASSERT_EQ(head.status, 200);
        EXPECT_EQ(head.header("Content-Type"), "text/event-stream");
        EXPECT_EQ(head.header("Cache-Control"), "no-cache, no-transform");
        EXPECT_EQ(head.header("Transfer-Encoding"), "chunked");
        // The answer is chunked and has no Content-Length, because it is a stream and not a sized
        // body.
        EXPECT_EQ(head.count("Content-Length"), 0);
        const auto session = head.header("MCP-Session-Id");
        ASSERT_TRUE(session);
        EXPECT_TRUE(isUpperCaseUUID(*session)) << *session;
        opened.push_back(*session);

        // One chunk per event: the priming event, then the response.
        EXPECT_EQ(client.readChunk(), "id: 1_1\ndata: \n\n");
        const auto response = client.readChunk();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->rfind("id: 1_2\ndata: ", 0), 0U) << *response;
        // Each event chunk ends with the blank line that closes a server-sent event.
        EXPECT_EQ(response->substr(response->size() - 2), "\n\n");
        const json message = testing::eventData(*response);
        EXPECT_EQ(message["id"], 1);
        EXPECT_EQ(message["result"]["protocolVersion"], "2025-06-18");
        // The name and version must match serverVersion() under the bundle info this test run has.
        EXPECT_EQ(message["result"]["serverInfo"], (json{{"name", "Orvanta"}, {"version", serverVersion()}}));
        EXPECT_EQ(message["result"]["capabilities"], (json{{"tools", {{"listChanged", false}}}}));
        // No further chunk arrives: the stream ends after its one response.
        EXPECT_EQ(client.readChunk(), std::nullopt);
    }
    // sessionIDs() is compared with the sorted list, and all four rows' sessions must still be
    // open.
    std::ranges::sort(opened);
    EXPECT_EQ(endpoint_.sessionIDs(), opened);
}

TEST_F(EndpointTest, EachSessionAnnouncesTheVersionOfTheMainBundle) {
    struct Case {
        const char* name;
        json info;
        const char* version;
    };
    const Case cases[] = {
        {"short version", {{"CFBundleShortVersionString", "1.4.2"}}, "1.4.2"},
        {"without the key", json::object(), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ScopedMainBundleInfo info(c.info);
        RawHTTPClient client(endpoint_.port());
        const auto response = client.exchange(endpoint_.post(testing::initializeBody()));
        ASSERT_EQ(response.head.status, 200);
        // find skips the priming event, whose data is empty, and lands on the first event with a
        // JSON body.
        const auto start = response.body.find("data: {");
        ASSERT_NE(start, std::string::npos) << response.body;
        const json message = testing::eventData(response.body.substr(start));
        EXPECT_EQ(message["result"]["serverInfo"]["version"], c.version);
    }
}

TEST_F(EndpointTest, AStaleIdOnInitializeOpensAFreshSession) {
    const std::string stale = platform::makeUUIDString();
    RawHTTPClient client(endpoint_.port());
    // An initialize carrying an unknown id is not refused as an unknown session. The endpoint
    // issues a new id and keeps only that one.
    const auto response = client.exchange(endpoint_.post(testing::initializeBody(), stale));
    ASSERT_EQ(response.head.status, 200);
    const auto session = response.head.header("MCP-Session-Id");
    ASSERT_TRUE(session);
    EXPECT_NE(*session, stale);
    EXPECT_EQ(endpoint_.sessionIDs(), std::vector<std::string>{*session});
}

TEST_F(EndpointTest, ARefusedInitializeLeavesNoSessionBehind) {
    auto headers = endpoint_.headers();
    // Only application/json is accepted, so the initialize is refused with 406 before any session
    // opens. The message names both types, unlike the message a GET gets.
    std::erase_if(headers, [](const auto& header) { return header.first == "Accept"; });
    headers.emplace_back("Accept", "application/json");
    RawHTTPClient client(endpoint_.port());

    const auto response = client.exchange(requestText("POST", "/mcp", headers, testing::initializeBody()));

    EXPECT_EQ(response.head.status, 406);
    EXPECT_EQ(json::parse(response.body)["error"]["message"],
              "Invalid Request: Not Acceptable: Client must accept both application/json and text/event-stream");
    EXPECT_TRUE(endpoint_.sessionIDs().empty());
}

TEST_F(EndpointTest, ANotificationIsAcceptedWithoutABody) {
    RawHTTPClient client(endpoint_.port());
    const std::string session = endpoint_.openSession(client);

    // A notification has no id, so nothing is answered: the reply is 202 with no body and no
    // Content-Length, but the session is still echoed.
    const auto response = client.exchange(
        endpoint_.post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", session));

    EXPECT_EQ(response.head.status, 202);
    EXPECT_EQ(response.head.header("MCP-Session-Id"), session);
    EXPECT_EQ(response.head.count("Content-Length"), 0);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(EndpointTest, ALowerCaseSessionHeaderFindsTheSession) {
    RawHTTPClient client(endpoint_.port());
    const std::string session = endpoint_.openSession(client);
    auto headers = endpoint_.headers();
    // Header names match without regard to case, so a lower-case mcp-session-id still finds the
    // session.
    headers.emplace_back("mcp-session-id", session);

    const auto response = client.exchange(requestText("POST", "/mcp", headers, testing::requestBody(2, "ping")));

    ASSERT_EQ(response.head.status, 200);
    // ping answers with an empty result object.
    EXPECT_NE(response.body.find(R"("result":{})"), std::string::npos) << response.body;
}

TEST_F(EndpointTest, EventIdsCountPerSessionAndAStoredEventReplays) {
    RawHTTPClient client(endpoint_.port());
    const std::string session = endpoint_.openSession(client);  // events 1_1 and 1_2

    client.send(endpoint_.post(testing::requestBody(2, "tools/list"), session));
    ASSERT_EQ(client.readHead().status, 200);
    // The counter goes on from the session's first two events, so the priming event is 2_3 and the
    // listing is 2_4.
    EXPECT_EQ(client.readChunk(), "id: 2_3\ndata: \n\n");
    const auto listed = client.readChunk();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->rfind("id: 2_4\ndata: ", 0), 0U);
    const json listing = testing::eventData(*listed);
    std::vector<std::string> names;
    for (const auto& tool : listing["result"]["tools"]) {
        names.push_back(tool["name"]);
    }
    // These are the registered tools in order; adding, removing or reordering one changes this
    // list.
    EXPECT_EQ(names, (std::vector<std::string>{"connection_status", "list_apps", "list_workflows", "list_runs",
                                               "run_details"}));
    EXPECT_EQ(client.readChunk(), std::nullopt);

    // A reconnecting client gets the response again after the event it saw.
    auto headers = endpoint_.headers(session);
    // Resuming after 2_3 replays what followed it, the stored 2_4 listing, on a GET stream.
    headers.emplace_back("Last-Event-ID", "2_3");
    client.send(requestText("GET", "/mcp", headers));
    ASSERT_EQ(client.readHead().status, 200);
    std::string replayed;
    // This loop ends only because the replay stream finishes on its own.
    while (auto chunk = client.readChunk()) {
        replayed += *chunk;
    }
    // The replayed data must equal the listing in compact dump form.
    EXPECT_NE(replayed.find("id: 2_4\ndata: " + listing.dump()), std::string::npos) << replayed;

    auto unknown = endpoint_.headers(session);
    // An event id this session never issued is refused with 400.
    unknown.emplace_back("Last-Event-ID", "2_99");
    const auto refused = client.exchange(requestText("GET", "/mcp", unknown));
    EXPECT_EQ(refused.head.status, 400);
    EXPECT_EQ(json::parse(refused.body)["error"]["message"], "Invalid Request: Invalid Last-Event-ID");
}

// A dropped GET stream must not stay registered with its session: every
// later GET of that session would be refused with 409.
TEST_F(EndpointTest, ASecondStreamConflictsUntilTheClientDropsTheFirst) {
    // Logs are captured from here on, so the test can wait for the record of the first stream's
    // end.
    platform::LogCapture log;
    RawHTTPClient opener(endpoint_.port());
    const std::string session = endpoint_.openSession(opener);
    const auto get = requestText("GET", "/mcp", endpoint_.headers(session));

    auto first = std::make_unique<RawHTTPClient>(endpoint_.port());
    first->send(get);
    ASSERT_EQ(first->readHead().status, 200);
    const auto priming = first->readChunk();
    ASSERT_TRUE(priming);
    // Events on a GET stream have ids beginning with _GET_stream_, not the per-request form.
    EXPECT_EQ(priming->rfind("id: _GET_stream_", 0), 0U) << *priming;

    RawHTTPClient second(endpoint_.port());
    const auto conflict = second.exchange(get);
    EXPECT_EQ(conflict.head.status, 409);
    EXPECT_EQ(json::parse(conflict.body)["error"]["message"],
              "Invalid Request: Conflict: Only one SSE stream is allowed per session");

    // Dropping the client closes its socket, and the server must then unregister the stream.
    first.reset();
    // The test waits for the log record instead of retrying, because a GET sent before the server
    // notices the drop could still meet the 409.
    ASSERT_TRUE(testing::eventually([&] {
        for (const auto& record : log.records()) {
            if (record.category == "MCPHTTPServer" && record.level == platform::LogLevel::debug &&
                record.message.rfind("SSE stream ended: ", 0) == 0) {
                return true;
            }
        }
        return false;
    }));

    RawHTTPClient third(endpoint_.port());
    third.send(get);
    EXPECT_EQ(third.readHead().status, 200);
}

// The log tells why a client's stream ended, not that ending it cancelled the stream.
TEST_F(EndpointTest, ADroppedStreamIsLoggedOnceWithTheCause) {
    struct Case {
        const char* name;
        bool reset;
        std::string expected;
    };
    const Case cases[] = {
        {"orderly close", false, "SSE stream ended: End of file"},
        {"reset", true, "SSE stream ended: Connection reset by peer"},
    };
    RawHTTPClient opener(endpoint_.port());
    const std::string session = endpoint_.openSession(opener);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own capture, so it sees only its own stream's end.
        platform::LogCapture log;
        const auto streamEnds = [&log] {
            std::vector<std::string> messages;
            for (const auto& record : log.records()) {
                if (record.category == "MCPHTTPServer" && record.message.rfind("SSE stream ended: ", 0) == 0) {
                    // Every stream-end record must be at debug level, in both rows.
                    EXPECT_EQ(record.level, platform::LogLevel::debug);
                    messages.push_back(record.message);
                }
            }
            return messages;
        };
        RawHTTPClient stream(endpoint_.port());
        stream.send(requestText("GET", "/mcp", endpoint_.headers(session)));
        ASSERT_EQ(stream.readHead().status, 200);
        ASSERT_TRUE(stream.readChunk());  // priming

        if (c.reset) {
            stream.reset();
        } else {
            stream.close();
        }
        ASSERT_TRUE(testing::eventually([&] { return !streamEnds().empty(); }));
        // Exactly one record is expected: the drop is logged once, with its cause and not as a
        // cancellation.
        EXPECT_EQ(streamEnds(), std::vector<std::string>{c.expected});
    }
}

TEST_F(EndpointTest, DeleteEndsTheSessionAndItsStreams) {
    RawHTTPClient opener(endpoint_.port());
    const std::string session = endpoint_.openSession(opener);
    RawHTTPClient stream(endpoint_.port());
    stream.send(requestText("GET", "/mcp", endpoint_.headers(session)));
    ASSERT_EQ(stream.readHead().status, 200);
    ASSERT_TRUE(stream.readChunk());  // priming

    const auto deleted = opener.exchange(requestText("DELETE", "/mcp", endpoint_.headers(session)));

    EXPECT_EQ(deleted.head.status, 200);
    EXPECT_EQ(deleted.head.header("MCP-Session-Id"), session);
    EXPECT_EQ(stream.readChunk(), std::nullopt);  // the stream ended cleanly
    EXPECT_TRUE(endpoint_.sessionIDs().empty());
    // After DELETE the id is unknown, so it gets the same 404 as an id that was never issued.
    const auto after = opener.exchange(endpoint_.post(testing::requestBody(3, "tools/list"), session));
    EXPECT_EQ(after.head.status, 404);
    EXPECT_EQ(json::parse(after.body)["error"]["message"], "Invalid Request: Not Found: Session not found or expired");
}

TEST_F(EndpointTest, RequestsBeyondTheHeaderLimitsGetBadRequest) {
    struct Case {
        const char* name;
        std::string request;
    };
    std::string manyLines = "POST /mcp HTTP/1.1\r\n";
    // The 65535 X lines come after the request line, which puts the request over the 65534-line
    // limit named in the row.
    for (int i = 0; i < 65535; ++i) {
        manyLines += "X: 1\r\n";
    }
    manyLines += "\r\n";
    const Case cases[] = {
        {"a header line over 81920 bytes",
         "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(81920, 'a') + "\r\n\r\n"},
        {"more than 65534 header lines", manyLines},
        {"garbage", "NOT HTTP\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHTTPClient client(endpoint_.port());
        try {
            client.send(c.request);
        } catch (const std::exception&) {
            // The server may answer and close before the request is all out.
        }
        // Every row gets the same bare 400 and a closed connection, not a JSON-RPC error.
        EXPECT_EQ(client.readToEnd(), protocolError400);
    }
    EXPECT_TRUE(endpoint_.sessionIDs().empty());
}

TEST(EndpointSessions, FailingToMakeTheServerAnswers500AndLogs) {
    platform::LogCapture log;
    // This factory always fails. The initialize must get 500 with code -32603, no session header,
    // and no session left behind.
    Endpoint endpoint([](std::string) -> asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>> {
        co_return unexpected(std::string("no tools today"));
    });
    ASSERT_TRUE(endpoint.start());
    RawHTTPClient client(endpoint.port());

    const auto response = client.exchange(endpoint.post(testing::initializeBody()));

    EXPECT_EQ(response.head.status, 500);
    EXPECT_EQ(response.head.header("MCP-Session-Id"), std::nullopt);
    EXPECT_EQ(json::parse(response.body)["error"],
              (json{{"code", -32603}, {"message", "Internal error: Failed to create session"}}));
    EXPECT_TRUE(endpoint.sessionIDs().empty());
    const auto records = log.records();
    EXPECT_NE(std::ranges::find_if(records,
                                   [](const platform::LogRecord& record) {
                                       return record.level == platform::LogLevel::error &&
                                              record.category == "MCPHTTPServer" &&
                                              record.message == "Could not open an MCP session: no tools today";
                                   }),
              records.end());
}

// An exchange that throws is reported in one place: logged, and answered.
TEST(EndpointSessions, AnExchangeThatThrowsIsLoggedAndAnswered) {
    platform::LogCapture log;
    Endpoint endpoint([](std::string) -> asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>> {
        // The throw happens inside the coroutine body. The co_return after it is never reached and
        // is there only to make the lambda a coroutine.
        throw std::runtime_error("factory broke");
        co_return unexpected(std::string("unreachable"));
    });
    ASSERT_TRUE(endpoint.start());
    RawHTTPClient client(endpoint.port());

    const auto response = client.exchange(endpoint.post(testing::initializeBody()));

    EXPECT_EQ(response.head.status, 500);
    EXPECT_EQ(json::parse(response.body)["error"], (json{{"code", -32603}, {"message", "Internal error"}}));
    // Exactly one error record is expected: the throw is logged where it is caught and nowhere
    // else.
    EXPECT_EQ(std::ranges::count(log.records(),
                                 platform::LogRecord{platform::LogLevel::error,
                                                     std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                                     "MCPHTTPServer", "An MCP exchange failed: factory broke"}),
              1);
    // The connection goes on serving.
    EXPECT_EQ(client.exchange(endpoint.post(testing::initializeBody())).head.status, 500);
}

TEST(EndpointSessions, TheSweepEndsSessionsIdleForLongerThanTheTimeout) {
    struct Case {
        const char* name;
        std::chrono::seconds idleAtSweep;
        bool survives;
    };
    // The limit is inclusive: a session 3600 s idle survives, and only one idle for longer is
    // ended.
    const Case cases[] = {{"3599 s idle", std::chrono::seconds(3599), true},
                          {"3600 s idle", std::chrono::seconds(3600), true},
                          {"3601 s idle", std::chrono::seconds(3601), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoint endpoint;
        ASSERT_TRUE(endpoint.start());
        auto& clock = endpoint.clock();
        // The test waits until the sweep sleeps on the manual clock before advancing; otherwise
        // the advance could happen before the sleep and never wake it.
        ASSERT_TRUE(testing::eventually([&] { return clock.sleeperCount() == 1; }));

        // A first sweep at 60 s; the next waits until 120 s.
        clock.advance(std::chrono::seconds(60));
        ASSERT_TRUE(testing::eventually([&] { return clock.sleeperCount() == 1; }));
        RawHTTPClient client(endpoint.port());
        // The session opens at 60 s.
        const std::string session = endpoint.openSession(client);

        // One step past the next deadline: one sweep, with the session this idle.
        clock.advance(c.idleAtSweep);
        ASSERT_TRUE(testing::eventually([&] { return clock.sleeperCount() == 1; }));
        EXPECT_EQ(endpoint.sessionIDs().size(), c.survives ? 1U : 0U);
    }
}

TEST(EndpointSessions, ARequestKeepsASessionAliveAndTheNextSweepEndsItWhenIdle) {
    Endpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    auto& clock = endpoint.clock();
    // The sweep is the one sleeper left once the connections of a step have
    // closed (each step has its own: an idle connection closes after 75 s).
    const auto settled = [&] { return testing::eventually([&] { return clock.sleeperCount() == 1; }); };
    ASSERT_TRUE(settled());
    // The opening client goes out of scope at once, and the session lives on without a connection.
    const std::string session = [&] {
        RawHTTPClient client(endpoint.port());
        return endpoint.openSession(client);
    }();
    const auto ping = [&](int id) {
        RawHTTPClient client(endpoint.port());
        return client.exchange(endpoint.post(testing::requestBody(id, "ping"), session)).head.status;
    };

    // Used at 3000 s: the sweep at 3600 s keeps it.
    clock.advance(std::chrono::seconds(3000));
    // Each settled() lets the previous step's sweep and connections finish on the loop before the
    // next step.
    ASSERT_TRUE(settled());
    EXPECT_EQ(ping(2), 200);
    ASSERT_TRUE(settled());
    clock.advance(std::chrono::seconds(600));
    ASSERT_TRUE(settled());
    EXPECT_EQ(endpoint.sessionIDs(), std::vector<std::string>{session});

    // A sweep 3601 s after that use ends it.
    clock.advance(std::chrono::seconds(3001));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(endpoint.sessionIDs().empty());
    // The swept session's id now gets 404.
    EXPECT_EQ(ping(3), 404);
}

}  // namespace
}  // namespace orvanta
