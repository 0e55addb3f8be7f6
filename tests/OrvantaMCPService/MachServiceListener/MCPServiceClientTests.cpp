/*
 * Checks the companion's MCPServiceClient against the real listener. The client makes one kept
 * connection on first use, reports a lost connection once and reconnects on the next request. It
 * ignores drop reports that are not for the kept connection, and fails waiting requests on
 * disconnect without reporting a loss. Probes use their own short-lived connections, and requests
 * time out after 60 seconds. countLogs checks the client's log lines by category and prefix to
 * confirm each loss is logged exactly once or not at all.
 */
#include "OrvantaMCPService/Link/MCPServiceClient.h"

#include "platform/InfoDictionary.h"
#include "OrvantaMCPService/Link/ServicePeer.h"
#include "platform/Log.h"
#include "tests/OrvantaMCPService/MachServiceListener/LinkHarness.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runUntil;

class MCPServiceClientTests : public testing::LinkHarness {
protected:
    // Counts records in the MCPServiceClient category whose message starts with prefix (rfind at 0
    // is a starts-with test).
    static int countLogs(const platform::LogCapture& capture, const std::string& prefix) {
        int count = 0;
        for (const auto& record : capture.records()) {
            count += record.category == "MCPServiceClient" && record.message.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

// The first ping opens the kept connection and the second reuses it, so the listener sees one
// active connection.
TEST_F(MCPServiceClientTests, OneKeptConnectionMadeOnFirstUse) {
    auto client = companion();
    EXPECT_FALSE(client->hasConnection());
    ASSERT_TRUE(await(client->ping()).has_value());
    ASSERT_TRUE(await(client->ping()).has_value());
    EXPECT_EQ(handle_->activeConnections(), 1);
}

// When the server cancels the companion's connection, the client clears it, emits exactly one loss
// event and one log line, and the next ping connects again.
TEST_F(MCPServiceClientTests, ALostServerIsReportedOnceAndTheNextRequestConnectsAgain) {
    platform::LogCapture logs;
    auto client = companion();
    auto losses = client->connectionLossEvents();
    registerCompanion(client);
    handle_->peers()->latestConnection()->cancel();  // the server drops the companion
    ASSERT_TRUE(runUntil(io_, [&] { return !client->hasConnection(); }));
    EXPECT_TRUE(losses.poll().has_value());
    // The second poll is empty, so the loss was reported exactly once.
    EXPECT_FALSE(losses.poll().has_value());
    EXPECT_EQ(countLogs(logs, "MCP server transport dropped (service: " + ServiceConstants::machServiceName + ")"), 1);

    ASSERT_TRUE(await(client->ping()).has_value());
    EXPECT_TRUE(client->hasConnection());
    ASSERT_TRUE(runUntil(io_, [&] { return handle_->activeConnections() == 1; }));
}

// After a disconnect and reconnect, a drop report that does not name the kept connection must
// leave that connection, the loss events and the log untouched.
TEST_F(MCPServiceClientTests, ADropReportForAReplacedConnectionChangesNothing) {
    platform::LogCapture logs;
    auto client = companion();
    auto losses = client->connectionLossEvents();
    ASSERT_TRUE(await(client->ping()).has_value());
    client->disconnect();
    ASSERT_TRUE(await(client->ping()).has_value());  // a new kept connection
    auto kept = client->connection();
    ASSERT_TRUE(kept.has_value());
    client->transportDropped("an older connection");
    runFor(io_, 20ms);
    EXPECT_TRUE(client->hasConnection());
    EXPECT_EQ(client->connection().value(), *kept);
    EXPECT_FALSE(losses.poll().has_value());
    EXPECT_EQ(countLogs(logs, "MCP server transport dropped"), 0);
    ASSERT_TRUE(await(client->ping()).has_value());
    EXPECT_EQ(handle_->activeConnections(), 1);
}

// A hand-built server at the listener's path answers every message with a locked failure, so
// registration returns that service error while the connection itself stays up.
TEST_F(MCPServiceClientTests, ARegistrationAnsweredWithAFailureFailsWithThatError) {
    // A server of our own in the listener's place, refusing every registration.
    const auto path = handle_->socketPath();
    // Stops the listener so the refusing server can listen at the same path.
    handle_.reset();
    auto refusing = platform::ServiceListener::atPath(io_.get_executor(), path);
    refusing->setConnectionHandler([](std::shared_ptr<platform::ServiceConnection> connection) {
        connection->setEventHandler([](platform::ServiceEvent event) {
            if (auto* message = std::get_if<platform::ServiceMessage>(&event)) {
                replyTo(*message, ServiceResponse::failure(ServiceError::locked()));
            }
        });
        connection->resume();
    });
    ASSERT_TRUE(refusing->resume().has_value());
    auto client = companion();
    auto registered = await(client->registerApp());
    ASSERT_FALSE(registered.has_value());
    EXPECT_EQ(registered.error(), ServiceClientError::service(ServiceError::locked()));
    EXPECT_TRUE(client->hasConnection());  // the connection itself is fine
    refusing->cancel();
}

// Both requests hang on the server; disconnect() must fail both with a Client disconnected
// transport error, and the drop that follows must not count as a loss.
TEST_F(MCPServiceClientTests, DisconnectFailsWaitingRequestsAndReportsNoLoss) {
    platform::LogCapture logs;
    handler_->hangs = true;
    auto client = companion();
    auto losses = client->connectionLossEvents();
    auto first = testing::spawn(io_, client->send(ServiceRequest::echo("one")));
    auto second = testing::spawn(io_, client->send(ServiceRequest::echo("two")));
    // Both requests have reached the server before disconnecting, so both are really waiting on
    // replies.
    ASSERT_TRUE(runUntil(io_, [&] { return handler_->requests.size() == 2; }));
    client->disconnect();
    ASSERT_TRUE(runUntil(io_, [&] { return first->done() && second->done(); }));
    const auto closed = ServiceClientError::transport(ServiceRemoteError{"Client disconnected"});
    EXPECT_EQ(first->value->error(), closed);
    EXPECT_EQ(second->value->error(), closed);
    runFor(io_, 20ms);  // the cancelled connection's drop arrives and is ignored
    EXPECT_FALSE(losses.poll().has_value());
    EXPECT_EQ(countLogs(logs, "MCP server transport dropped"), 0);
}

// With the listener gone, a probe yields nothing and logs one failure without keeping a
// connection. A ping fails with a transport error, and the connection it opened is then dropped.
TEST_F(MCPServiceClientTests, WithoutAServerRequestsFailAndProbesReturnNothing) {
    auto client = companion();
    handle_.reset();
    platform::LogCapture logs;
    auto version = await(client->serverInfoProbe());
    EXPECT_EQ(version, std::nullopt);
    EXPECT_EQ(countLogs(logs, "MCP server probe failed: "), 1);
    EXPECT_FALSE(client->hasConnection());  // the probe's connection was its own

    auto ping = await(client->ping());
    ASSERT_FALSE(ping.has_value());
    EXPECT_EQ(ping.error(), ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: Connection invalid"}));
    ASSERT_TRUE(runUntil(io_, [&] { return !client->hasConnection(); }));  // dropped
}

// The version probe returns the main bundle's short version string, or an empty string when the
// key is absent. The endpoint probe keeps no connection, and setHTTPPort returns the server's
// endpoint answer or passes its error back unchanged.
TEST_F(MCPServiceClientTests, ProbesAndPortMovesReadTheServersAnswers) {
    auto client = companion();
    {
        platform::ScopedMainBundleInfo version(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}});
        EXPECT_EQ(await(client->serverInfoProbe()), "2.4.1");
    }
    {
        platform::ScopedMainBundleInfo noVersion(nlohmann::json::object());
        EXPECT_EQ(await(client->serverInfoProbe()), "");
    }
    handler_->answer = [](const ServiceRequest& request) -> Expected<ServiceResponse, ServiceError> {
        if (const auto* move = std::get_if<ServiceRequest::SetHTTPPort>(&request.value)) {
            // The range check lives in this handler; the client only passes the error back, so
            // 70000 comes back as a Service error.
            if (move->port > 65535) {
                return unexpected(ServiceError::message("Port must be between 1 and 65535."));
            }
            return ServiceResponse::httpEndpoint(move->port, false);
        }
        return ServiceResponse::httpEndpoint(8723, true);
    };
    EXPECT_EQ(await(client->endpointProbe()), (MCPServiceClient::Endpoint{8723, true}));
    EXPECT_FALSE(client->hasConnection());  // probes keep nothing
    EXPECT_EQ(await(client->setHTTPPort(9000)).value(), (MCPServiceClient::Endpoint{9000, false}));
    EXPECT_EQ(await(client->setHTTPPort(70000)).error(),
              ServiceClientError::service(ServiceError::message("Port must be between 1 and 65535.")));
}

// The server hangs, so the client's own 60-second time-out is the only sleeper, and advancing 60
// seconds fails the call with its transport error.
TEST_F(MCPServiceClientTests, MCPServerRequestsTimeOutAfter60Seconds) {
    handler_->hangs = true;
    auto client = companion();
    auto call = testing::spawn(io_, client->send(ServiceRequest::echo("hello")));
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 1 && !handler_->requests.empty(); }));
    advance(60s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(call->value->error(),
              ServiceClientError::transport(ServiceRemoteError{"The MCP server request timed out after 60s"}));
}

}  // namespace
}  // namespace orvanta
