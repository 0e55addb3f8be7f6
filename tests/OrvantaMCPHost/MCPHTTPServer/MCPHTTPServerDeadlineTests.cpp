// Read deadlines and the answered stop, end to end through the endpoint on
// the manual clock: what a connection that goes quiet, and a stop during a
// tool call, do to sessions and to the calls waiting for the companion.

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/this_coro.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "EndpointHarness.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "OrvantaMCPService/Link/AppRequestProviders.h"
#include "OrvantaMCPService/Link/RequestTimeout.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Endpoint;
using testing::RawHTTPClient;

// A companion that answers only when the test says so, waited for as the
// live client waits: through the 60-second race on the endpoint's clock.
class CompanionOnCue final : public AppRequestProviders {
public:
    // The clock the wait runs on; set before the first request.
    void useClock(std::shared_ptr<platform::Clock> clock) { clock_ = std::move(clock); }

    asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest) override {
        auto waiter = std::make_shared<ReplyWaiter<AppResponse>>(co_await asio::this_coro::executor);
        waiter_ = waiter;
        waiting_ = true;
        auto operation = [waiter] { return waiter->wait(); };
        auto reply = co_await withRequestTimeout<AppResponse>("app", serviceRequestTimeout, clock_, std::move(operation));
        waiting_ = false;
        waiter_.reset();  // its timer belongs to the loop, which goes before this companion
        co_return reply;
    }

    [[nodiscard]] bool isWaiting() const { return waiting_; }
    // Call on the loop.
    void reply(AppResponse response) { waiter_->complete(std::move(response)); }

private:
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<ReplyWaiter<AppResponse>> waiter_;
    std::atomic<bool> waiting_ = false;
};

class EndpointDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        companion_->useClock(endpoint_.sharedClock());
        ASSERT_TRUE(endpoint_.start());
    }

    // Moves the clock on; the connections' watches look at their deadlines
    // soon after, on the loop. A watch that looks late still closes at the
    // deadline it finds, so nothing here waits for them.
    void advance(platform::Clock::Duration duration) { endpoint_.clock().advance(duration); }

    std::string callListApps(RawHTTPClient& client, const std::string& session, int id) {
        client.send(endpoint_.post(testing::requestBody(id, "tools/call", {{"name", "list_apps"}}), session));
        EXPECT_TRUE(testing::eventually([&] { return companion_->isWaiting(); }));
        return session;
    }

    // The tools/call result in the rest of a stream whose head was read.
    static json resultOf(RawHTTPClient& client, const testing::ResponseHead& head) {
        const auto body = client.readBody(head);
        const auto start = body.rfind("data: {");
        return start == std::string::npos ? json(nullptr) : testing::eventData(body.substr(start));
    }

    // The companion sleeps on the endpoint's clock, made when the endpoint is.
    std::shared_ptr<CompanionOnCue> companion_ = std::make_shared<CompanionOnCue>();
    Endpoint endpoint_{companion_};
};

TEST_F(EndpointDeadlineTest, AToolCallAnsweredAfter59SecondsReachesItsClient) {
    RawHTTPClient client(endpoint_.port());
    const auto session = endpoint_.openSession(client);
    advance(16s);  // idle first: the answer comes 75 s after the last one
    callListApps(client, session, 2);
    advance(59s);
    asio::post(endpoint_.executor(), [this] { companion_->reply(AppResponse::apps({})); });
    const auto head = client.readHead();
    EXPECT_EQ(head.status, 200);
    const auto result = resultOf(client, head);
    EXPECT_EQ(result["result"]["structuredContent"], json::parse(R"({"apps":[],"totalCount":0})")) << result;
}

TEST_F(EndpointDeadlineTest, AConnectionClosedForIdlenessLeavesItsSessionOpen) {
    RawHTTPClient idle(endpoint_.port());
    const auto session = endpoint_.openSession(idle);
    advance(74s);
    idle.send(endpoint_.post(testing::requestBody(2, "tools/list"), session));
    const auto listed = idle.readHead();
    EXPECT_EQ(listed.status, 200);  // idle 74 s: still served
    (void)idle.readBody(listed);
    advance(75s);
    EXPECT_EQ(idle.readToEnd(), "");  // closed without a word (a read that times out throws)
    EXPECT_EQ(endpoint_.sessionIDs(), std::vector<std::string>{session});

    RawHTTPClient again(endpoint_.port());
    again.send(endpoint_.post(testing::requestBody(3, "tools/list"), session));
    const auto head = again.readHead();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("MCP-Session-Id"), session);
}

TEST_F(EndpointDeadlineTest, AnOpenEventStreamIdleTenMinutesStaysOpen) {
    RawHTTPClient stream(endpoint_.port());
    const auto session = endpoint_.openSession(stream);
    auto headers = endpoint_.headers(session);
    headers[1].second = "text/event-stream";  // Accept
    stream.send(testing::requestText("GET", "/mcp", headers));
    EXPECT_EQ(stream.readHead().status, 200);
    EXPECT_TRUE(stream.readChunk());  // the priming event
    advance(10min);
    // Ending the session finishes the stream: its end still reaches the client.
    RawHTTPClient other(endpoint_.port());
    EXPECT_EQ(other.exchange(testing::requestText("DELETE", "/mcp", endpoint_.headers(session))).head.status, 200);
    EXPECT_FALSE(stream.readChunk());
}

TEST_F(EndpointDeadlineTest, AStopAnswersAToolCallWaitingForTheCompanion) {
    RawHTTPClient client(endpoint_.port());
    const auto session = endpoint_.openSession(client);
    callListApps(client, session, 2);
    endpoint_.stop();
    EXPECT_FALSE(companion_->isWaiting());
    const auto head = client.readHead();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(resultOf(client, head), json::parse(R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text",)"
                                                  R"("text":"The request was cancelled."}],"isError":true}})"));
}

}  // namespace
}  // namespace orvanta
