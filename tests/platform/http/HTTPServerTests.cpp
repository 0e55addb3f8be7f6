/*
 * Tests the listener and its connections end to end over loopback. A RawClient sends raw bytes and
 * reads back the raw answer. The factory given to bind makes a RecordingHandler that records into
 * the shared ServerLog, and the test answers through that connection's HTTPResponseWriter. The
 * listener runs on an EventLoop and is touched only through onLoop, which posts work there and
 * blocks until it returns. Deadlines use a ManualClock, so openAfter moves time forward and then
 * waits until every connection's watch has reacted. The tests cover keep-alive, pipelining, 400
 * and 413 refusals, streaming, peer closes, binding, closing, graceful shutdown, and idle and
 * stalled deadlines.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>

#include <cerrno>
#include <memory>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <future>
#include <type_traits>

#include "platform/EventLoop.h"
#include "platform/ManualClock.h"
#include "platform/http/HTTPListener.h"
#include "platform/http/HTTPResponseEncoder.h"
#include "tests/platform/http/HTTPTestSupport.h"

namespace orvanta::platform::http {
namespace {

using testing::RawClient;
using testing::RecordingHandler;
using testing::ServerLog;
using testing::LoopWriter;
using namespace std::chrono_literals;

// Whole milliseconds, used as the grace period of a shutdown that must have time to finish.
constexpr auto safetyMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(testing::safetyTimeout).count();

class HTTPServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port; port() reads the one chosen.
        auto bound = bind(0);
        ASSERT_TRUE(bound) << bound.error().message();
        listener_ = std::move(bound).value();
    }
    void TearDown() override {
        // The listener is destroyed on its loop, like every other use of it.
        onLoop([this] { listener_.reset(); });
    }

    Expected<std::unique_ptr<HTTPListener>, std::error_code> bind(std::uint16_t port,
                                                                 const std::string& host = "127.0.0.1") {
        return onLoop([&] {
            // The factory captures copies of the log pointer and the executor, so every handler it
            // makes shares log_ with the test.
            return HTTPListener::bind(loop_.executor(), host, port, settings_, clock_,
                                      [log = log_, loop = loop_.executor()]() -> std::unique_ptr<HTTPRequestHandler> {
                                          return std::make_unique<RecordingHandler>(log, loop);
                                      });
        });
    }
    // Listeners are used on the loop only.
    template <class Work>
    auto onLoop(Work work) -> std::invoke_result_t<Work> {
        // use_future returns the work's result, or rethrows its exception, through a future. get
        // blocks the test thread until the loop has run the work, so calling onLoop from the loop
        // itself would block the loop forever.
        return asio::post(loop_.executor(), asio::use_future(std::move(work))).get();
    }

    std::uint16_t port() const { return listener_->localPort(); }

    // Moves the clock on and returns the open connections once every watch
    // has looked at its deadline (it then sleeps again or has closed).
    std::size_t openAfter(Clock::Duration duration) {
        // Both counts are read again on each pass. With one open connection and no sleeper yet,
        // the loop yields and retries for up to ten seconds of real time.
        clock_->advance(duration);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            const auto open = onLoop([this] { return listener_->connectionCount(); });
            if (clock_->sleeperCount() == open) {
                return open;
            }
            std::this_thread::yield();
        }
        ADD_FAILURE() << "the deadline watches did not settle";
        return 0;
    }
    // Indexes connections in the order the log recorded their handlers, from 0, across the whole
    // test.
    std::shared_ptr<HTTPResponseWriter> writer(std::size_t connection = 0) const { return log_->writer(connection); }

    // Default settings; the 400 and 413 tests depend on the default limits named in their cases.
    HTTPServerSettings settings_;
    // Shared with the listener, so advance here moves the deadline clock of every connection.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    EventLoop loop_;
    // run and respond return an error code that is empty on success, which is why the tests wrap
    // them in EXPECT_FALSE and ASSERT_FALSE.
    LoopWriter writers_{loop_.executor()};
    std::shared_ptr<ServerLog> log_ = std::make_shared<ServerLog>();
    std::unique_ptr<HTTPListener> listener_;
};

TEST_F(HTTPServerTest, AnswersWithContentLengthAndKeepsTheConnection) {
    RawClient client(port());
    ASSERT_TRUE(client.send("POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello"));
    // Waits until the handler has seen the request's end, so its body is complete.
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto request = log_->requests().at(0);
    EXPECT_EQ(request.head.method, "POST");
    EXPECT_EQ(request.head.target, "/mcp?x=1");
    EXPECT_EQ(request.body, "hello");

    // respond writes the head, the given body parts and the end, in that order.
    EXPECT_FALSE(writers_.respond(writer(), {200, {1, 1}, {{"Content-Type", "application/json"}, {"Content-Length", "2"}}},
                                  {"ok"}));
    const std::string expected = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(client.readUntil(expected), expected);

    // Same connection, next request.
    ASSERT_TRUE(client.send("GET /second HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(2));
    // A GET with no framing headers has an empty body.
    EXPECT_EQ(log_->requests().at(1).body, "");
    EXPECT_FALSE(writers_.respond(writer(), {202, {1, 1}, {{"Content-Length", "0"}}}));
    const std::string accepted = "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(client.readUntil(accepted), accepted);
}

TEST_F(HTTPServerTest, StreamsEachBodyPartAsAChunk) {
    RawClient client(port());
    ASSERT_TRUE(client.send("POST /mcp HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    // With no length on HTTP/1.1, the body goes out chunked.
    ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {{"Content-Type", "text/event-stream"}}})));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\ntransfer-encoding: chunked\r\n\r\n";
    EXPECT_EQ(client.readUntil(head), head);
    // Each part is on the wire when its write completes.
    const struct {
        std::string event;
        std::string chunk;
    } parts[] = {{"data: 1\n\n", "9\r\ndata: 1\n\n\r\n"},
                 {"data: 22\n\n", "a\r\ndata: 22\n\n\r\n"},
                 {"data: 333\n\n", "b\r\ndata: 333\n\n\r\n"}};
    for (const auto& part : parts) {
        ASSERT_FALSE(writers_.run(w->writeBody(part.event)));
        EXPECT_EQ(client.readUntil(part.chunk), part.chunk);
    }
    ASSERT_FALSE(writers_.run(w->writeEnd()));
    EXPECT_EQ(client.readUntil("0\r\n\r\n"), "0\r\n\r\n");
}

TEST_F(HTTPServerTest, ClosesAfterAResponseWhenKeepAliveDoesNotHold) {
    const struct {
        const char* name;
        const char* request;
        HTTPResponseHead head;
        const char* expected;
    } cases[] = {
        {"HTTP/1.0 without length", "GET / HTTP/1.0\r\n\r\n", {200, {1, 0}, {}}, "HTTP/1.0 200 OK\r\n\r\nhello"},
        {"HTTP/1.0 with length", "GET / HTTP/1.0\r\n\r\n", {200, {1, 0}, {{"Content-Length", "5"}}},
         "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
        {"Connection: close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", {200, {1, 1}, {{"Content-Length", "5"}}},
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
    };
    // Each case opens its own connection, so the writer index moves on by one per case.
    std::size_t connection = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.send(c.request));
        ASSERT_TRUE(log_->waitForEnds(connection + 1));
        EXPECT_FALSE(writers_.respond(writer(connection), c.head, {"hello"}));
        // HTTP/1.0 closes after the response even with a length; the length-less case relies on
        // that close to end its body.
        EXPECT_EQ(client.readToEnd(), c.expected);
        EXPECT_TRUE(client.eof());
        ++connection;
    }
    // The server closed each one itself: no error to report.
    ASSERT_TRUE(log_->waitForClosed(connection));
    for (const auto& cause : log_->closeCauses()) {
        EXPECT_FALSE(cause) << cause.message();
    }
}

TEST_F(HTTPServerTest, PipelinedRequestsWaitForThePreviousResponse) {
    RawClient client(port());
    // The A is the first request's only body byte, and the second request starts right after it.
    ASSERT_TRUE(client.send("POST /first HTTP/1.1\r\nContent-Length: 1\r\n\r\nAGET /second HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {{"Content-Length", "5"}}})));
    ASSERT_FALSE(writers_.run(w->writeBody("first")));
    const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst";
    EXPECT_EQ(client.readUntil(first), first);
    // The second request arrived with the first, yet it is still held back.
    EXPECT_EQ(log_->headCount(), 1u);

    // Only after the first response ends does the connection decode the held-back request.
    ASSERT_FALSE(writers_.run(w->writeEnd()));
    ASSERT_TRUE(log_->waitForEnds(2));
    EXPECT_EQ(log_->requests().at(1).head.target, "/second");
    EXPECT_FALSE(writers_.respond(w, {200, {1, 1}, {{"Content-Length", "6"}}}, {"second"}));
    const std::string second = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond";
    EXPECT_EQ(client.readUntil(second), second);
}

TEST_F(HTTPServerTest, RefusesMalformedAndOversizedRequestsWith400) {
    std::string manyLines = "GET / HTTP/1.1\r\n";
    // 65535 empty-valued lines, one more than the case name's limit.
    for (int i = 0; i < 65535; ++i) {
        manyLines += "a:\r\n";
    }
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"garbage request line", "HELLO THERE\r\n\r\n"},
        {"header line over 81920 bytes", "GET / HTTP/1.1\r\nX: " + std::string(81920, 'a') + "\r\n\r\n"},
        {"headers over 81920 bytes together",
         "GET / HTTP/1.1\r\nA: " + std::string(30000, 'a') + "\r\nB: " + std::string(30000, 'b') + "\r\nC: " +
             std::string(30000, 'c') + "\r\n\r\n"},
        {"more than 65534 header lines", manyLines + "\r\n"},
        {"invalid header token", "GET / HTTP/1.1\r\nBad(Name): 1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.send(c.request));
        // Every case gets the same fixed 400 response, after which the connection is closed.
        EXPECT_EQ(client.readToEnd(), badRequestResponse);
        EXPECT_TRUE(client.eof());
    }
    EXPECT_EQ(log_->headCount(), 0u);  // never reached the handler
}

TEST_F(HTTPServerTest, BodiesUpToFourMebibytesPassAndLargerGet413) {
    // 4 MiB is 4194304 bytes, allowed exactly; one byte more is refused.
    const std::size_t limit = 4 * 1024 * 1024;
    {
        RawClient client(port());
        ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Length: " + std::to_string(limit) + "\r\n\r\n" +
                                std::string(limit, 'x')));
        ASSERT_TRUE(log_->waitForEnds(1));
        EXPECT_EQ(log_->requests().at(0).body.size(), limit);
        EXPECT_FALSE(writers_.respond(writer(0), {204, {1, 1}, {}}));
        EXPECT_EQ(client.readUntil("\r\n\r\n"), "HTTP/1.1 204 No Content\r\n\r\n");
    }
    RawClient client(port());
    ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n" +
                            std::string(limit + 1, 'x')));
    // The oversized request gets the fixed 413 response, followed by a close.
    EXPECT_EQ(client.readToEnd(), payloadTooLargeResponse);
    EXPECT_TRUE(client.eof());
    // Only the first connection's head arrived, so the refused request never reached its handler.
    EXPECT_EQ(log_->headCount(), 1u);
}

TEST_F(HTTPServerTest, ProtocolErrorWaitsForTheResponseInProgress) {
    RawClient client(port());
    // A bad request pipelined behind a good one is refused once the good
    // one's response has ended, not in the middle of it.
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\n\r\nnot a request\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {{"Content-Length", "2"}}})));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
    EXPECT_EQ(client.readUntil(head), head);
    EXPECT_FALSE(writers_.run(w->writeBody("ok")));
    EXPECT_FALSE(writers_.run(w->writeEnd()));
    // The bad request's 400 follows the last body byte of the good response, then the connection
    // closes.
    EXPECT_EQ(client.readToEnd(), "ok" + std::string(badRequestResponse));
    EXPECT_TRUE(client.eof());
    EXPECT_EQ(log_->headCount(), 1u);
}

TEST_F(HTTPServerTest, RefusesAnInvalidResponseHeadAndWritesNothing) {
    RawClient client(port());
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    // A refused head writes nothing, and the response it began cannot be ended.
    EXPECT_EQ(writers_.run(w->writeHead({200, {1, 1}, {{"Bad\r\nName", "x"}}})),
              std::make_error_code(std::errc::invalid_argument));
    EXPECT_TRUE(writers_.run(w->writeEnd()));
    EXPECT_EQ(client.readToEnd(), "");
    EXPECT_TRUE(client.eof());
}

TEST_F(HTTPServerTest, HeadersKeepTheirCaseAndOrderAcrossReads) {
    RawClient client(port());
    // The second send splits a header value in the middle.
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nX-First: 1\r\nx-second: split-"));
    ASSERT_TRUE(client.send("value\r\nX-FIRST: 3\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    // The repeated name keeps its own case and stays a separate entry.
    const HTTPHeaderList expected{{"X-First", "1"}, {"x-second", "split-value"}, {"X-FIRST", "3"}};
    EXPECT_EQ(log_->requests().at(0).head.headers, expected);
}

TEST_F(HTTPServerTest, PeerClosingDuringAStreamIsNoticedWithItsCauseAndLaterWritesFail) {
    const struct {
        const char* name;
        bool reset;
        std::error_code cause;
    } cases[] = {
        {"orderly close", false, asio::error::eof},
        {"reset", true, asio::error::connection_reset},
    };
    std::size_t connection = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.send("GET /mcp HTTP/1.1\r\n\r\n"));
        ASSERT_TRUE(log_->waitForEnds(connection + 1));
        const auto w = writer(connection);
        ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {}})));
        ASSERT_FALSE(writers_.run(w->writeBody("data: 1\n\n")));
        // Only the start of the status line is checked before the peer goes away.
        EXPECT_EQ(client.readUntil("data: 1\n\n\r\n").substr(0, 12), "HTTP/1.1 200");

        if (c.reset) {
            // A reset aborts the connection; close shuts it down in order.
            client.reset();
        } else {
            client.close();
        }
        ASSERT_TRUE(log_->waitForClosed(connection + 1));
        // Writes after the peer has gone return an error instead of blocking.
        EXPECT_TRUE(writers_.run(w->writeBody("data: 2\n\n")));
        EXPECT_TRUE(writers_.run(w->writeEnd()));
        ++connection;
        ASSERT_EQ(log_->closedCount(), connection);  // told once
        // An orderly close is reported as eof and a reset as connection_reset.
        EXPECT_EQ(log_->closeCauses().back(), c.cause) << log_->closeCauses().back().message();
    }
}

TEST_F(HTTPServerTest, BindingATakenPortFailsWithAddressInUse) {
    // The fixture's listener already holds this port.
    const auto second = bind(port());
    ASSERT_FALSE(second);
    // The error matches both the raw errno and asio's address_in_use.
    EXPECT_EQ(second.error().value(), EADDRINUSE);
    EXPECT_EQ(second.error(), asio::error::address_in_use);

    // Addresses only: a name would have to be looked up, which blocks the
    // loop; "localhost" is taken as the loopback address it stands for.
    const auto badHost = bind(0, "no such host.invalid");
    EXPECT_FALSE(badHost);
    auto local = bind(0, "localhost");
    ASSERT_TRUE(local) << local.error().message();
    RawClient client(onLoop([&] { return (*local)->localPort(); }));
    // 0 means the connect succeeded.
    EXPECT_EQ(client.connectError(), 0);
    onLoop([&] { local->reset(); });
}

TEST_F(HTTPServerTest, ClosedListenerAcceptsNoMore) {
    onLoop([this] { listener_->close(); });
    RawClient client(port());
    // A closed listener refuses new connects.
    EXPECT_EQ(client.connectError(), ECONNREFUSED);
    onLoop([this] { listener_->close(); });  // idempotent
}

TEST_F(HTTPServerTest, ClosingConnectionsClosesEveryOpenOne) {
    RawClient busy(port());
    // Waiting here makes sure busy is accepted first, so its writer is index 0.
    ASSERT_TRUE(log_->waitForConnections(1));
    RawClient idle(port());
    ASSERT_TRUE(log_->waitForConnections(2));
    ASSERT_TRUE(busy.send("GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    // The head has no length, so the response stays in progress.
    ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {}})));

    EXPECT_EQ(onLoop([this] { return listener_->connectionCount(); }), 2U);
    onLoop([this] {
        // close stops accepting; closeConnections then closes both the busy and the idle
        // connection.
        listener_->close();
        listener_->closeConnections();
    });
    EXPECT_EQ(idle.readToEnd(), "");
    EXPECT_TRUE(idle.eof());
    // What busy received before the close is not checked, only that it ends.
    busy.readToEnd();
    EXPECT_TRUE(busy.eof());
    EXPECT_TRUE(log_->waitForClosed(2));
    for (const auto& cause : log_->closeCauses()) {
        EXPECT_FALSE(cause) << cause.message();  // the server closed them
    }

    // Each leaves the listener's set as its coroutine ends.
    const auto limit = std::chrono::steady_clock::now() + testing::safetyTimeout;
    while (onLoop([this] { return listener_->connectionCount(); }) != 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    EXPECT_EQ(onLoop([this] { return listener_->connectionCount(); }), 0U);

    // A writer kept past its connection and listener fails at once instead of hanging.
    const auto closedPort = port();
    onLoop([this] { listener_.reset(); });
    // Destroying the listener leaves the kept writer failing with not_connected.
    EXPECT_EQ(writers_.run(w->writeBody("late")), std::make_error_code(std::errc::not_connected));
    RawClient refused(closedPort);
    EXPECT_EQ(refused.connectError(), ECONNREFUSED);
}

TEST_F(HTTPServerTest, ShutdownLetsTheResponseInProgressFinishThenClosesWithinTheGrace) {
    const struct {
        const char* name;
        bool finishes;  // the handler ends its response during the grace period
        std::string seen;
    } cases[] = {
        {"finished in time", true, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
        {"never finished", false, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"},
    };
    // Each case opens busy, then idle, so busy's writer index is even.
    std::size_t connection = 0;  // two per case; one request each
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bound = bind(0);
        ASSERT_TRUE(bound);
        auto listener = std::move(bound).value();
        const auto listenerPort = onLoop([&] { return listener->localPort(); });
        RawClient busy(listenerPort);
        ASSERT_TRUE(busy.send("GET / HTTP/1.1\r\n\r\n"));
        // One request per case, so ends go 1, then 2.
        ASSERT_TRUE(log_->waitForEnds(connection / 2 + 1));
        RawClient idle(listenerPort);
        ASSERT_TRUE(log_->waitForConnections(connection + 2));
        const auto w = writer(connection);
        ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {{"Content-Length", "2"}}})));

        // A case that finishes gets the long safety grace; one that never finishes gets 50 ms, so
        // the test does not wait long.
        const auto grace = c.finishes ? std::chrono::milliseconds(safetyMilliseconds) : std::chrono::milliseconds(50);
        // The shutdown coroutine runs on the loop, and the future becomes ready when it completes.
        auto shutdown = asio::co_spawn(loop_.executor(), listener->shutdown(grace), asio::use_future);
        EXPECT_EQ(idle.readToEnd(), "");  // nothing under way: closed at once
        EXPECT_TRUE(idle.eof());
        if (c.finishes) {
            // Still pending after 50 ms, because the busy response has not ended.
            EXPECT_EQ(shutdown.wait_for(50ms), std::future_status::timeout);  // waits for the answer
            EXPECT_FALSE(writers_.run(w->writeBody("ok")));
            EXPECT_FALSE(writers_.run(w->writeEnd()));
        }
        // Without an end, the client sees only the head, and the connection closes once the grace
        // has passed.
        EXPECT_EQ(busy.readToEnd(), c.seen);
        EXPECT_TRUE(busy.eof());
        ASSERT_EQ(shutdown.wait_for(testing::safetyTimeout), std::future_status::ready);
        // After shutdown no connection is left in the listener's set.
        EXPECT_EQ(onLoop([&] { return listener->connectionCount(); }), 0U);
        RawClient refused(listenerPort);
        EXPECT_EQ(refused.connectError(), ECONNREFUSED);
        onLoop([&] { listener.reset(); });
        connection += 2;
    }
}

// Deadlines ---------------------------------------------------------------------

TEST_F(HTTPServerTest, AnIdleConnectionClosesSilently75SecondsAfterItsLastResponse) {
    RawClient client(port());
    ASSERT_TRUE(log_->waitForConnections(1));
    // 74 s after the accept, still open: the idle time counts from the accept.
    EXPECT_EQ(openAfter(74s), 1U);  // idle since the accept
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    // While a request waits for its answer, even 10 minutes do not close the connection.
    EXPECT_EQ(openAfter(10min), 1U);  // the handler holds the request: no deadline
    EXPECT_FALSE(writers_.respond(writer(), {200, {1, 1}, {{"Content-Length", "2"}}}, {"ok"}));
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(client.readUntil(answer), answer);

    EXPECT_EQ(openAfter(74s), 1U);  // a keep-alive client idle 74 s can call again
    ASSERT_TRUE(client.send("GET /again HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(2));
    EXPECT_FALSE(writers_.respond(writer(), {200, {1, 1}, {{"Content-Length", "2"}}}, {"ok"}));
    EXPECT_EQ(client.readUntil(answer), answer);

    // 74 s after the second answer the connection is still open; one second more reaches 75 s and
    // closes it.
    EXPECT_EQ(openAfter(74s), 1U);
    EXPECT_EQ(openAfter(1s), 0U);
    EXPECT_EQ(client.readToEnd(), "");  // nothing is sent
    EXPECT_TRUE(client.eof());
    ASSERT_TRUE(log_->waitForClosed(1));
    // The deadline close is reported as timed_out.
    EXPECT_EQ(log_->closeCauses().back(), asio::error::timed_out);
}

TEST_F(HTTPServerTest, AStalledHeadOrBodyClosesTheConnection) {
    const struct {
        const char* name;
        const char* first;    // sent at once
        const char* trickle;  // sent after 59 s, moving only a body's deadline
        Clock::Duration open;  // still open after this much more
        // The body the server has read after each send; none for a head.
        std::optional<std::string> bodyFirst;
        std::optional<std::string> bodyAfterTrickle;
    } cases[] = {
        {"head", "GET / HTTP/1.1\r\nHost: x", "\r\nAccept: y", 0s, std::nullopt, std::nullopt},
        {"body", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", "6", 59s, "12345", "123456"},
    };
    // The server must have read what was sent before the clock moves on.
    const auto read = [this](const std::optional<std::string>& body) {
        if (body) {
            return log_->waitForBody(*body);
        }
        std::this_thread::sleep_for(100ms);  // a part of a head leaves no trace to wait for
        return true;
    };
    std::size_t closed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.send(c.first));
        ASSERT_TRUE(log_->waitForConnections(closed + 1));
        ASSERT_TRUE(read(c.bodyFirst));
        EXPECT_EQ(openAfter(59s), 1U);
        ASSERT_TRUE(client.send(c.trickle));
        ASSERT_TRUE(read(c.bodyAfterTrickle));
        EXPECT_EQ(openAfter(c.open), 1U);
        EXPECT_EQ(openAfter(1s), 0U);
        EXPECT_EQ(client.readToEnd(), "");
        EXPECT_TRUE(client.eof());
        // Each case adds one closed connection.
        ASSERT_TRUE(log_->waitForClosed(++closed));
    }
    EXPECT_EQ(log_->headCount(), 1U);  // the stalled body's head; no request ended
}

TEST_F(HTTPServerTest, AnOpenStreamHasNoDeadline) {
    RawClient client(port());
    ASSERT_TRUE(client.send("GET /mcp HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log_->waitForEnds(1));
    const auto w = writer();
    ASSERT_FALSE(writers_.run(w->writeHead({200, {1, 1}, {}})));
    ASSERT_FALSE(writers_.run(w->writeBody("data: 1\n\n")));
    EXPECT_EQ(client.readUntil("data: 1\n\n\r\n").substr(0, 12), "HTTP/1.1 200");
    // Once the head is written the stream has no deadline, so 10 minutes pass without closing it.
    EXPECT_EQ(openAfter(10min), 1U);
    ASSERT_FALSE(writers_.run(w->writeBody("data: 2\n\n")));
    // The later part still arrives as a 9-byte chunk.
    EXPECT_EQ(client.readUntil("data: 2\n\n\r\n"), "9\r\ndata: 2\n\n\r\n");
}

}  // namespace
}  // namespace orvanta::platform::http
