/*
 * Drives a session transport and a started server through whole exchanges: initialize and its
 * event stream, notifications, request streams, the standalone GET stream, replay with
 * Last-Event-ID, DELETE, server stop, the limit on stored events, and ids that cannot appear on an
 * "id:" line. Event ids have the form "<request id>_<n>" or "_GET_stream_<n>". The n is one
 * counter per transport, and every written event, priming or not, advances it. Gated handlers keep
 * a request open until the test calls finish() on the gate, or let the handler see cancellation as
 * a Failed item.
 */
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>

#include "SessionFixture.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;
using namespace testing;

// A notification has no id, so the transport accepts it with a 202 and opens no stream.
const std::string initializedNotification = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

// Built from get so that it keeps the Host, Accept and session headers a valid request needs; only
// the method changes.
TransportRequest deleteRequest() {
    auto request = get(sessionID);
    request.method = "DELETE";
    return request;
}

// Resuming is a GET on the session carrying the last event id the client saw.
TransportRequest resume(const std::string& lastEventID) {
    auto request = get(sessionID);
    request.headers["Last-Event-ID"] = lastEventID;
    return request;
}

TransportRequest withVersionHeader(TransportRequest request, const std::string& version) {
    request.headers["MCP-Protocol-Version"] = version;
    return request;
}

// A request handler that waits until the test opens its gate.
class GatedSessionTest : public SessionFixture {
protected:
    // Runs from open() before start, so each new session gets fresh gates and no earlier finish()
    // carries over.
    void installHandlers() override {
        gate = EventStream::make();
        // Any item on the gate releases the wait, whether it comes from finish() or from a
        // failure. The handler then echoes the params it was given.
        server->setRequestHandler("slow", [gate = gate](json params) -> asio::awaitable<Expected<WrittenJSON, ProtocolError>> {
            (void)co_await gate->next();
            co_return json{{"echo", params}};
        });
        // A tool call gives its own answer when it is cancelled.
        toolGate = EventStream::make();
        // A Failed item means the wait was cancelled. The handler still returns a result, so the
        // test can see whether cancellation reached it.
        server->setRequestHandler("tools/call", [gate = toolGate](json) -> asio::awaitable<Expected<WrittenJSON, ProtocolError>> {
            const auto item = co_await gate->next();
            co_return json{{"cancelled", std::holds_alternative<EventStream::Failed>(item)}};
        });
    }
    std::shared_ptr<EventStream> gate;
    std::shared_ptr<EventStream> toolGate;
};

using SessionTransportTest = GatedSessionTest;

// The initialize stream writes a priming event with empty data as 1_1, then the response as 1_2,
// then finishes. The response's keys appear in sorted order.
TEST_F(SessionTransportTest, InitializeOpensAStreamWithPrimingEventThenResponse) {
    const auto answer = send(post(initializeBody(1, "2025-06-18")));
    EXPECT_EQ(answer.kind, TransportAnswer::Kind::stream);
    EXPECT_EQ(answer.status, 200);
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "text/event-stream"},
        {"Cache-Control", "no-cache, no-transform"},
        {"Connection", "keep-alive"},
        {"MCP-Session-Id", sessionID},
    };
    EXPECT_EQ(answer.headers, headers);
    EXPECT_FALSE(answer.body);
    EXPECT_EQ(transport->sessionID(), sessionID);

    EXPECT_EQ(chunk(answer.stream), "id: 1_1\ndata: \n\n");
    EXPECT_EQ(chunk(answer.stream),
              "id: 1_2\ndata: "
              R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
              R"("protocolVersion":"2025-06-18","serverInfo":{"name":"Example Server","version":"1.2.3"}}})"
              "\n\n");
    EXPECT_EQ(chunk(answer.stream), "<finished>");
}

// Without a priming event the response takes 1_1 instead of 1_2. That is why the expected event id
// depends on the primed flag.
TEST_F(SessionTransportTest, PrimingEventDependsOnTheProtocolVersion) {
    struct Case {
        std::string requested;
        bool primed;
        std::string answered;
    };
    const Case cases[] = {
        {"2024-11-05", false, "2024-11-05"},
        {"2025-03-26", true, "2025-03-26"},
        {"2025-06-18", true, "2025-06-18"},
        {"2025-11-25", true, "2025-11-25"},
        {"1999-01-01", false, "2025-11-25"},
        {"2099-01-01", true, "2025-11-25"},  // priming follows string order, the answer support
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        open(sessionID);
        const auto answer = send(post(initializeBody(1, c.requested)));
        ASSERT_EQ(answer.kind, TransportAnswer::Kind::stream);
        if (c.primed) {
            EXPECT_EQ(chunk(answer.stream), priming("1_1"));
        }
        const auto response = dataOf(chunk(answer.stream), c.primed ? "1_2" : "1_1");
        EXPECT_EQ(response["result"]["protocolVersion"], c.answered);
        EXPECT_EQ(chunk(answer.stream), "<finished>");
    }
}

TEST_F(SessionTransportTest, EventIDsCountPerTransportAcrossStreams) {
    // The request id is a string with non-ASCII bytes, and it appears in the event ids byte for
    // byte. Initialize uses counts 1 and 2.
    const auto opened = send(post(initializeBody("init-\xce\xb1", "2025-11-25")));
    EXPECT_EQ(chunk(opened.stream), priming("init-\xce\xb1_1"));
    EXPECT_EQ(dataOf(chunk(opened.stream), "init-\xce\xb1_2")["id"], "init-\xce\xb1");

    // The notification writes no event, so the counter stays at 2 and the next ping's events are
    // numbered 3 and 4.
    const auto notified = send(sessionPost(initializedNotification));
    EXPECT_EQ(notified.kind, TransportAnswer::Kind::accepted);
    EXPECT_EQ(notified.status, 202);
    // An accepted answer carries only the session header: no body and no stream.
    EXPECT_EQ(notified.headers, (std::vector<std::pair<std::string, std::string>>{{"MCP-Session-Id", sessionID}}));
    EXPECT_FALSE(notified.body);
    EXPECT_FALSE(notified.stream);

    const auto ping = send(sessionPost(requestBody(2, "ping")));
    EXPECT_EQ(chunk(ping.stream), priming("2_3"));
    const auto pong = dataOf(chunk(ping.stream), "2_4");
    EXPECT_EQ(pong, json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", json::object()}}));

    // An old client's request: its version header says no priming event.
    const auto oldPing = send(withVersionHeader(sessionPost(requestBody("x", "ping")), "2024-11-05"));
    // Without a priming event, this request's only event takes count 5.
    EXPECT_EQ(dataOf(chunk(oldPing.stream), "x_5")["id"], "x");
    EXPECT_EQ(chunk(oldPing.stream), "<finished>");

    // A client's response to the server is accepted like a notification.
    const auto clientResponse = send(sessionPost(R"({"jsonrpc":"2.0","id":"s1","result":{}})"));
    EXPECT_EQ(clientResponse.status, 202);
}

// An unknown method is answered as a JSON-RPC error on the request's stream, not as an HTTP error.
TEST_F(SessionTransportTest, UnknownMethodIsAnsweredOnItsStream) {
    initialize();
    const auto answer = send(sessionPost(requestBody(5, "resources/list")));
    EXPECT_EQ(chunk(answer.stream), priming("5_3"));
    const auto response = dataOf(chunk(answer.stream), "5_4");
    EXPECT_EQ(response, json({{"jsonrpc", "2.0"},
                              {"id", 5},
                              {"error",
                               {{"code", -32601},
                                {"message", "Method not found: Unknown method: resources/list"},
                                {"data", {{"detail", "Unknown method: resources/list"}}}}}}));
}

// Counts are handed out in the order events are written. The slow request is primed at 3, the ping
// takes 4 and 5, and the slow response, released later, takes 6.
TEST_F(SessionTransportTest, ASlowHandlerHoldsUpNoOtherRequest) {
    initialize();
    const auto slow = send(sessionPost(requestBody(2, "slow", {{"n", 1}})));
    EXPECT_EQ(chunk(slow.stream), priming("2_3"));

    const auto ping = send(sessionPost(requestBody(3, "ping")));
    EXPECT_EQ(chunk(ping.stream), priming("3_4"));
    EXPECT_EQ(dataOf(chunk(ping.stream), "3_5")["id"], 3);
    EXPECT_EQ(chunk(ping.stream), "<finished>");

    gate->finish();
    EXPECT_EQ(dataOf(chunk(slow.stream), "2_6")["result"], json({{"echo", {{"n", 1}}}}));
    EXPECT_EQ(chunk(slow.stream), "<finished>");
}

TEST_F(SessionTransportTest, OneStandaloneStreamAtATimeUntilItsPeerGoesAway) {
    initialize();
    const auto first = send(get(sessionID));
    ASSERT_EQ(first.kind, TransportAnswer::Kind::stream);
    EXPECT_EQ(headerOf(first, "Content-Type"), "text/event-stream");
    EXPECT_EQ(headerOf(first, "MCP-Session-Id"), sessionID);
    // Initialize used counts 1 and 2, so the standalone stream's priming event is count 3.
    EXPECT_EQ(chunk(first.stream), priming("_GET_stream_3"));

    EXPECT_EQ(send(get(sessionID)).status, 409);

    ASSERT_TRUE(io.call([&] { return server->notify("notifications/message", {{"level", "info"}}); }));
    EXPECT_EQ(dataOf(chunk(first.stream), "_GET_stream_4")["method"], "notifications/message");

    // Cancelling the stream frees the standalone slot. A notification sent while no stream is open
    // still takes count 5.
    first.stream->cancel();
    // Sent while no stream is open: kept for replay.
    ASSERT_TRUE(io.call([&] { return server->notify("notifications/message", {{"n", 2}}); }));

    // With the version header set to 2024-11-05 the stream gets no priming event, so the first
    // event it shows is the notification that takes count 6.
    const auto second = send(withVersionHeader(get(sessionID), "2024-11-05"));
    ASSERT_EQ(second.kind, TransportAnswer::Kind::stream);
    ASSERT_TRUE(io.call([&] { return server->notify("notifications/message", {{"n", 3}}); }));
    // No priming event for an old version; the new stream gets new messages.
    EXPECT_EQ(dataOf(chunk(second.stream), "_GET_stream_6")["params"], json({{"n", 3}}));

    // The resume replays counts 4, 5 and 6, then sends a new priming event as count 7.
    const auto replayed = send(resume("_GET_stream_3"));
    EXPECT_EQ(dataOf(chunk(replayed.stream), "_GET_stream_4")["params"], json({{"level", "info"}}));
    EXPECT_EQ(dataOf(chunk(replayed.stream), "_GET_stream_5")["params"], json({{"n", 2}}));
    EXPECT_EQ(dataOf(chunk(replayed.stream), "_GET_stream_6")["params"], json({{"n", 3}}));
    EXPECT_EQ(chunk(replayed.stream), priming("_GET_stream_7"));

    // The replay replaced the open standalone stream.
    EXPECT_EQ(chunk(second.stream), "<finished>");
    ASSERT_TRUE(io.call([&] { return server->notify("notifications/message", {{"n", 4}}); }));
    EXPECT_EQ(dataOf(chunk(replayed.stream), "_GET_stream_8")["params"], json({{"n", 4}}));
    // The resumed stream now holds the standalone slot, so a further GET is refused with a
    // conflict.
    EXPECT_EQ(send(get(sessionID)).status, 409);
}

// The request stream is cancelled while its handler waits. Resuming from the priming event opens a
// new stream, primed as 7_4, that later receives the response as 7_5.
TEST_F(SessionTransportTest, ReplayOntoAPendingRequestStreamReceivesItsResponse) {
    initialize();
    const auto slow = send(sessionPost(requestBody(7, "slow")));
    EXPECT_EQ(chunk(slow.stream), priming("7_3"));
    slow.stream->cancel();

    const auto resumed = send(resume("7_3"));
    ASSERT_EQ(resumed.kind, TransportAnswer::Kind::stream);
    EXPECT_EQ(chunk(resumed.stream), priming("7_4"));
    gate->finish();
    EXPECT_EQ(dataOf(chunk(resumed.stream), "7_5")["result"], json({{"echo", json::object()}}));
    EXPECT_EQ(chunk(resumed.stream), "<finished>");
}

TEST_F(SessionTransportTest, ReplayOfAnAnsweredRequestFinishesAfterItsResponse) {
    initialize();
    const auto ping = send(sessionPost(requestBody(5, "ping")));
    EXPECT_EQ(chunk(ping.stream), priming("5_3"));
    const auto pong = chunk(ping.stream);
    EXPECT_EQ(chunk(ping.stream), "<finished>");

    // The stored response follows 5_3, so it is replayed and the stream ends because the request
    // is answered.
    const auto fromPriming = send(resume("5_3"));
    ASSERT_EQ(fromPriming.kind, TransportAnswer::Kind::stream);
    EXPECT_EQ(chunk(fromPriming.stream), pong);
    EXPECT_EQ(chunk(fromPriming.stream), "<finished>");

    const auto fromResponse = send(resume("5_4"));
    ASSERT_EQ(fromResponse.kind, TransportAnswer::Kind::stream);
    // Nothing is stored after the response, so this replay ends at once.
    EXPECT_EQ(chunk(fromResponse.stream), "<finished>");

    // Neither replay took an event id.
    const auto next = send(sessionPost(requestBody(6, "ping")));
    EXPECT_EQ(chunk(next.stream), priming("6_5"));
}

// DELETE answers 200 with only the session header and finishes both the standalone stream and the
// pending request stream. After that, every request gets 404 with the terminated message,
// including a second DELETE and a resume.
TEST_F(SessionTransportTest, DeleteTerminatesTheSessionForGood) {
    initialize();
    const auto standalone = send(get(sessionID));
    const auto slow = send(sessionPost(requestBody(2, "slow")));
    EXPECT_EQ(chunk(standalone.stream), priming("_GET_stream_3"));
    EXPECT_EQ(chunk(slow.stream), priming("2_4"));

    const auto deleted = send(deleteRequest());
    EXPECT_EQ(deleted.kind, TransportAnswer::Kind::ok);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.headers, (std::vector<std::pair<std::string, std::string>>{{"MCP-Session-Id", sessionID}}));
    EXPECT_FALSE(deleted.body);
    EXPECT_EQ(chunk(standalone.stream), "<finished>");
    EXPECT_EQ(chunk(slow.stream), "<finished>");

    for (auto request : {sessionPost(requestBody(3, "ping")), get(sessionID), deleteRequest(), resume("2_4")}) {
        SCOPED_TRACE(request.method);
        const auto answer = send(request);
        EXPECT_EQ(answer.status, 404);
        ASSERT_TRUE(answer.body);
        EXPECT_EQ(json::parse(*answer.body)["error"]["message"],
                  "Invalid Request: Not Found: Session has been terminated");
    }

    const auto refused = io.call([&] { return server->notify("notifications/message", json::object()); });
    ASSERT_FALSE(refused);
    // notify on a terminated session fails with connectionClosed and no detail.
    EXPECT_EQ(refused.error(), (ProtocolError{ProtocolError::Kind::connectionClosed, std::nullopt}));
    // The pending handler finishes into a closed transport without harm.
    gate->finish();
    io.run(server->stop());
}

TEST_F(SessionTransportTest, StoppingTheServerDisconnectsItsTransport) {
    initialize();
    const auto standalone = send(get(sessionID));
    EXPECT_EQ(chunk(standalone.stream), priming("_GET_stream_3"));
    // Stopping the server disconnects its transport. Open streams finish, and later requests get
    // 404.
    io.run(server->stop());
    EXPECT_EQ(chunk(standalone.stream), "<finished>");
    EXPECT_EQ(send(sessionPost(requestBody(2, "ping"))).status, 404);
    io.call([&] { return transport->disconnect(); });  // a second disconnect changes nothing
    EXPECT_EQ(send(get(sessionID)).status, 404);
}

// On stop, the "slow" request, still waiting, is answered with the stopping error. The tools/call
// handler sees its wait fail and sends its own result. Only after both answers does the transport
// refuse new requests.
TEST_F(SessionTransportTest, StoppingAnswersTheRequestsStillWaitingBeforeItDisconnects) {
    initialize();
    const auto slow = send(sessionPost(requestBody(2, "slow")));
    const auto tool = send(sessionPost(requestBody(3, "tools/call", {{"name", "t"}})));
    EXPECT_EQ(chunk(slow.stream), priming("2_3"));
    EXPECT_EQ(chunk(tool.stream), priming("3_4"));

    io.run(server->stop());
    const auto stopping = dataOf(chunk(slow.stream), "2_5");
    EXPECT_EQ(stopping, json::parse(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32603,)"
                                    R"("message":"Internal error: The MCP HTTP server is stopping.",)"
                                    R"("data":{"detail":"The MCP HTTP server is stopping."}}})"));
    EXPECT_EQ(chunk(slow.stream), "<finished>");
    EXPECT_EQ(dataOf(chunk(tool.stream), "3_6"), json::parse(R"({"jsonrpc":"2.0","id":3,"result":{"cancelled":true}})"));
    EXPECT_EQ(chunk(tool.stream), "<finished>");
    EXPECT_EQ(send(sessionPost(requestBody(4, "ping"))).status, 404);  // disconnected after the answers

    gate->finish();  // the cancelled handler's late answer goes nowhere
    io.run(server->stop());
}

// A tool call whose wait does not end when cancelled, only when its gate opens.
class StubbornToolSessionTest : public SessionFixture {
protected:
    // Registered as tools/call, so this handler is the one a stop tries to cancel.
    void installHandlers() override {
        stubbornGate = EventStream::make();
        server->setRequestHandler("tools/call", [gate = stubbornGate](json) -> asio::awaitable<Expected<WrittenJSON, ProtocolError>> {
            // An empty slot: this wait hears no cancellation.
            (void)co_await asio::co_spawn(co_await asio::this_coro::executor, gate->next(),
                                          asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
            co_return json{{"late", true}};
        });
    }
    std::shared_ptr<EventStream> stubbornGate;
};

// The stopping error reaches the client while the handler is still running. The stop does not
// complete within 50 ms, and it completes only after the gate opens and the handler returns.
TEST_F(StubbornToolSessionTest, AToolCallThatIgnoresTheStopGetsTheStoppingErrorAfterASecondAndTheStopAwaitsIt) {
    initialize();
    const auto tool = send(sessionPost(requestBody(2, "tools/call", {{"name", "t"}})));
    EXPECT_EQ(chunk(tool.stream), priming("2_3"));
    auto stopped = asio::co_spawn(io.executor(), server->stop(), asio::use_future);
    EXPECT_EQ(dataOf(chunk(tool.stream), "2_4")["error"]["message"], "Internal error: The MCP HTTP server is stopping.");
    EXPECT_EQ(chunk(tool.stream), "<finished>");
    // Answered and disconnected, but the call still runs on the server.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // finish() runs on the loop, where the gate is used, before the test waits for the stop.
    io.call([&] { stubbornGate->finish(); });
    stopped.get();
}

// Initialize is at 2024-11-05, so it stores only 1_1. Pings 2 to 1024 store one event each, making
// 1024 in total. Ping 1025 adds 1025_1025, which evicts 1_1 and makes resuming from it a 400,
// while 2_2 can still be resumed.
TEST_F(SessionTransportTest, StoredEventsAreBounded) {
    // Without priming events every request stores exactly its response.
    initialize("2024-11-05");
    const auto ping = [this](int id) {
        const auto answer = send(withVersionHeader(sessionPost(requestBody(id, "ping")), "2024-11-05"));
        const auto text = chunk(answer.stream);
        EXPECT_EQ(chunk(answer.stream), "<finished>");
        return text;
    };
    for (int id = 2; id <= 1024; ++id) {
        ping(id);
    }
    // 1,024 events stored: the first is still there.
    EXPECT_EQ(chunk(send(resume("1_1")).stream), "<finished>");

    EXPECT_EQ(dataOf(ping(1025), "1025_1025")["id"], 1025);
    const auto dropped = send(resume("1_1"));
    EXPECT_EQ(dropped.status, 400);
    ASSERT_TRUE(dropped.body);
    EXPECT_EQ(json::parse(*dropped.body)["error"]["message"], "Invalid Request: Invalid Last-Event-ID");
    EXPECT_EQ(send(resume("2_2")).kind, TransportAnswer::Kind::stream);
}

// 100,000 levels of nested arrays in the params must be refused with a 400 parse error.
TEST_F(SessionTransportTest, DeeplyNestedBodiesAreRefusedNotCrashed) {
    initialize();
    const std::string body = R"({"jsonrpc":"2.0","id":2,"method":"slow","params":{"a":)" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}";
    const auto answer = send(sessionPost(body));
    EXPECT_EQ(answer.status, 400);
    ASSERT_TRUE(answer.body);
    EXPECT_EQ(json::parse(*answer.body)["error"]["message"], "Parse error: Invalid JSON: Invalid JSON-RPC message");
}

// An id containing a newline cannot go on an "id:" line. Both events are written with data lines
// only, and the response's JSON escapes the newline, so its data stays on one line.
TEST_F(SessionTransportTest, RequestIDsThatCannotBeFramedAreStillAnswered) {
    initialize();
    const auto answer = send(sessionPost(requestBody("a\ndata: forged", "ping")));
    EXPECT_EQ(chunk(answer.stream), "data: \n\n");
    const auto response = chunk(answer.stream);
    EXPECT_EQ(response.substr(0, 6), "data: ");
    EXPECT_EQ(json::parse(response.substr(6))["id"], "a\ndata: forged");
    EXPECT_EQ(chunk(answer.stream), "<finished>");
}

// Each response's data must match, byte for byte, writeJSON of a response whose id comes from
// canonicalRequestID. The search for "data: " skips whatever id line comes before it.
TEST_F(SessionTransportTest, ResponsesCarryTheirIdsAsTheJSONWriterWritesThem) {
    initialize();
    const json ids[] = {"p",   "a/b", "quote \" back \\ slash", "\u00e9\u0001\u007f", "", 0, -3,
                        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                        7.0, -2.0, 1e3};
    for (const auto& id : ids) {
        SCOPED_TRACE(id.dump());
        const auto answer = send(sessionPost(requestBody(id, "ping")));
        (void)chunk(answer.stream);  // priming
        const auto response = chunk(answer.stream);
        const auto data = response.find("data: ");
        ASSERT_NE(data, std::string::npos) << response;
        const json expected = {{"jsonrpc", "2.0"}, {"id", canonicalRequestID(id)}, {"result", json::object()}};
        EXPECT_EQ(response.substr(data + 6), writeJSON(expected) + "\n\n");
    }
}

}  // namespace
}  // namespace orvanta::platform::mcp
