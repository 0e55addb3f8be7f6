/*
 * Drives a live ServiceHost through the LinkHarness fixture and checks how it routes, counts and
 * ends connections. Companion clients made by the fixture register, ping or disconnect. Meanwhile
 * runUntil spins io_ until the host's state catches up. Raw peers send hand-built messages and
 * frames to reach the decoding failure paths. The tests read the host through handle_: its peers
 * list, appClient, connectionCounts stream and activeConnections. They also read handler_, which
 * records the requests and disconnects the application side saw. Several tests reset handle_
 * first, either to listen again with other options or to check what survives releasing it.
 */
#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"

#include "OrvantaMCPService/Link/PayloadEnvelope.h"
#include "platform/InfoDictionary.h"
#include "platform/service/ServiceSocketPath.h"
#include "tests/OrvantaMCPService/MachServiceListener/LinkHarness.h"
#include "tests/OrvantaMCPService/MachServiceListener/RawServicePeer.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::RecordingAppHandler;
using testing::runUntil;

// Adds two helpers on top of LinkHarness for telling registered companions apart by the app name
// they answer with.
class ServiceHostTests : public testing::LinkHarness {
protected:
    // The name of the app the newest registered companion answers with.
    std::string answeringCompanion() {
        // Goes through the host's appClient, so the answer shows which registered companion the
        // host currently forwards app requests to.
        auto apps = await(handle_->appClient()->apps());
        if (!apps) {
            // A failed request returns its error sentence instead, so a routing failure shows up
            // in the equality message rather than stopping the test.
            return apps.error().errorDescription();
        }
        return apps->empty() ? "<none>" : apps->front().name;
    }

    // Builds a companion whose app handler answers every request the same way, from the given
    // name, so answeringCompanion reveals which companion was reached.
    std::shared_ptr<MCPServiceClient> namedCompanion(const std::string& name) {
        return companion(std::make_shared<RecordingAppHandler>([name](const AppRequest&) {
            return testing::appsNamed(name);
        }));
    }
};

// Registration order sets priority: B, registered last, answers first. Once B disconnects and the
// peer list drops to one, requests fall back to A.
TEST_F(ServiceHostTests, RequestsGoToTheNewestRegisteredCompanionStillConnected) {
    auto a = namedCompanion("A");
    auto b = namedCompanion("B");
    registerCompanion(a);
    registerCompanion(b);
    EXPECT_EQ(answeringCompanion(), "B");

    // The disconnect reaches the host asynchronously, so the test waits for B's entry to be
    // dropped before asking again.
    b->disconnect();
    ASSERT_TRUE(runUntil(io_, [&] { return handle_->peers()->peers().size() == 1; }));
    EXPECT_EQ(answeringCompanion(), "A");

    registerCompanion(a);  // again on the same connection: still one entry
    EXPECT_EQ(handle_->peers()->peers().size(), 1u);
    EXPECT_EQ(answeringCompanion(), "A");
}

// Counting does not depend on registering: three companions that only ping still produce the count
// stream 1, 2, 3, then 2 after one leaves.
TEST_F(ServiceHostTests, EveryConnectionIsCountedWhetherOrNotItRegisters) {
    auto counts = handle_->connectionCounts();
    EXPECT_EQ(counts.poll(), std::nullopt);  // nothing before the first connection event

    std::vector<std::shared_ptr<MCPServiceClient>> clients;
    for (int index = 0; index < 3; ++index) {
        clients.push_back(companion());
        ASSERT_TRUE(await(clients.back()->ping()).has_value());  // pings only, never registers
    }
    clients[0]->disconnect();
    // Waits on the handler's disconnect count so the drop has been processed before
    // activeConnections is read.
    ASSERT_TRUE(runUntil(io_, [&] { return handler_->disconnects == 1; }));
    EXPECT_EQ(handle_->activeConnections(), 2);

    std::vector<int> seen;
    // Drains everything the stream buffered; poll returns nullopt once it is empty, which ends the
    // loop.
    while (auto count = counts.poll()) {
        seen.push_back(*count);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2}));
    auto late = handle_->connectionCounts();
    EXPECT_EQ(late.poll(), 2);  // the current count first

    // Ending unknown peers still lowers the count: the calls take 2 down to 0, and any further
    // call is clamped at 0.
    handle_->connectionEnded("no such peer");
    handle_->connectionEnded("no such peer");
    handle_->connectionEnded("no such peer");
    EXPECT_EQ(handle_->activeConnections(), 0);
    handle_->connectionEnded("no such peer");
    EXPECT_EQ(handle_->activeConnections(), 0);  // never below 0
}

// The listener answers ping and serverInfo itself, so they never reach handler_. Echo and
// httpEndpoint are forwarded, and a handler error comes back as a failure response.
TEST_F(ServiceHostTests, TheListenerAnswersItsOwnRequestsAndHandsTheRestToTheApplication) {
    auto client = companion();
    // The bundle info carries only an identifier; with it, the listener's serverInfo answer is the
    // empty string the table expects.
    platform::ScopedMainBundleInfo noVersion(nlohmann::json{{"CFBundleIdentifier", "app.orvanta.Orvanta.MCPServer"}});
    handler_->answer = [](const ServiceRequest& request) -> Expected<ServiceResponse, ServiceError> {
        if (request.is<ServiceRequest::HTTPEndpoint>()) {
            return unexpected(ServiceError::message("The MCP endpoint isn't listening."));
        }
        return ServiceResponse::echo("from the application");
    };
    struct Case {
        ServiceRequest request;
        ServiceResponse response;
    };
    const std::vector<Case> cases = {
        {ServiceRequest::ping(), ServiceResponse::ok()},
        {ServiceRequest::serverInfo(), ServiceResponse::serverInfo("")},
        {ServiceRequest::echo(""), ServiceResponse::echo("from the application")},
        {ServiceRequest::httpEndpoint(),
         ServiceResponse::failure(ServiceError::message("The MCP endpoint isn't listening."))},
    };
    for (const auto& testCase : cases) {
        auto response = await(client->send(testCase.request));
        // A transport error fails the test with its description; only decoded responses are
        // compared.
        ASSERT_TRUE(response.has_value()) << response.error().descriptionText();
        EXPECT_EQ(*response, testCase.response) << testCase.request.descriptionText();
    }
    // Confirms the split: only the two forwarded requests reached the handler, in the order they
    // were sent.
    EXPECT_EQ(handler_->requests, (std::vector<ServiceRequest>{ServiceRequest::echo(""), ServiceRequest::httpEndpoint()}));
}

// Uses a bare platform connection to the service socket, so it can send messages the client
// library would never form.
TEST_F(ServiceHostTests, AnUndecodableMessageIsAnsweredAtOnceAndAMessageWithoutReplyHandlerStillCounts) {
    auto path = platform::serviceSocketPath(ServiceConstants::machServiceName);
    ASSERT_TRUE(path.has_value());
    auto raw = platform::ServiceConnection::toPath(io_.get_executor(), *path);
    std::optional<ServiceResponse> reply;
    raw->setEventHandler([&](platform::ServiceEvent event) {
        // Only messages with a nonzero replyTo are replies; every other event is ignored.
        if (auto* answer = std::get_if<platform::ServiceMessage>(&event); answer && answer->replyTo() != 0) {
            reply = decodePayload<ServiceResponse>(answer->body()).value();
        }
    });
    raw->resume();

    platform::ServiceMessage noPayload;
    // The JSON is stored with setString rather than as data, and the host reports the payload as
    // missing even though the text is a valid ping.
    noPayload.body().setString("payload", "{\"ping\":{}}");
    ASSERT_TRUE(raw->sendRequest(std::move(noPayload), platform::ServiceConnection::makeMessageID()));
    ASSERT_TRUE(runUntil(io_, [&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, ServiceResponse::failure(ServiceError::message(
                          "Undecodable request: XPC message is missing its payload")));

    // A registerApp message sent without a reply handler still takes effect: appClient becomes
    // connected.
    platform::ServiceMessage registration;
    ASSERT_TRUE(encodePayload(ServiceRequest::registerApp(), registration.body()).has_value());
    raw->send(std::move(registration));  // no reply wanted
    ASSERT_TRUE(runUntil(io_, [&] { return handle_->appClient()->isConnected(); }));
    // The host handles registration itself, so handler_ records no request.
    EXPECT_TRUE(handler_->requests.empty());
    // Cancelling the raw connection must disconnect the app client again.
    raw->cancel();
    ASSERT_TRUE(runUntil(io_, [&] { return !handle_->appClient()->isConnected(); }));
}

// Covers decoding failures at the framing level. Each bad body gets a failure reply tied to its
// frame id, and the same connection then still answers a ping.
TEST_F(ServiceHostTests, AWholeFrameThatDoesNotDecodeIsAnsweredAndItsConnectionKept) {
    testing::RawServicePeer peer(handle_->socketPath());
    ASSERT_TRUE(peer.isConnected());
    struct Case {
        const char* name;
        platform::ServiceDictionary body;
        std::string answer;
    };
    // The three bodies fail at different stages: no payload key, a payload object without a case
    // key, and a payload naming an unknown case.
    platform::ServiceDictionary empty;
    platform::ServiceDictionary noKeys;
    noKeys.setData("payload", "{}");
    platform::ServiceDictionary unknownCase;
    unknownCase.setData("payload", R"({"shutdown":{}})");
    const std::vector<Case> cases = {
        {"no payload", empty, "XPC message is missing its payload"},
        {"no case", noKeys, "Invalid number of keys found, expected one."},
        {"unknown case", unknownCase, "Undecodable request: "},
    };
    std::uint64_t id = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Pre-incrementing numbers the frames 1 to 3, so each reply's replyTo can be checked
        // against its frame.
        ASSERT_TRUE(peer.write(testing::RawServicePeer::frame(++id, testCase.body)));
        auto reply = peer.readFrame(io_);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->replyTo, id);
        auto response = decodePayload<ServiceResponse>(reply->body);
        ASSERT_TRUE(response.has_value());
        // expectOK turns the failure response into an error. Its text must carry both the common
        // prefix and the stage-specific detail.
        auto failure = response->expectOK();
        ASSERT_FALSE(failure.has_value());
        const std::string text = failure.error().descriptionText();  // message("...")
        EXPECT_NE(text.find("Undecodable request: "), std::string::npos) << text;
        EXPECT_NE(text.find(testCase.answer), std::string::npos) << text;
    }
    ASSERT_TRUE(peer.write(testing::RawServicePeer::requestFrame(++id, ServiceRequest::ping())));
    auto pong = peer.readFrame(io_);
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(decodePayload<ServiceResponse>(pong->body).value(), ServiceResponse::ok());
    // The connection survived all three failures, and nothing reached the application handler.
    EXPECT_EQ(handle_->activeConnections(), 1);
    EXPECT_TRUE(handler_->requests.empty());
}

// Listens again with a 1 MiB queue limit and answers every echo with 256 KiB. A peer that writes
// requests but never reads therefore fills the queue within a few replies and is dropped.
TEST_F(ServiceHostTests, ACompanionThatStopsReadingIsEndedItsWaitersFailAndTheCountGoesDown) {
    handle_.reset();
    auto listening = ServiceHost::listen(io_.get_executor(), handler_, ServiceConstants::peerCodeSigningRequirement,
                                         {.serviceName = ServiceConstants::machServiceName,
                                          .socketPath = std::nullopt,
                                          .clock = clock_,
                                          .connectionLimits = {.maxQueuedBytes = 1024 * 1024}});
    ASSERT_TRUE(listening.has_value()) << listening.error().message;
    handle_ = std::move(*listening);
    const std::string large(256 * 1024, 'x');
    handler_->answer = [&](const ServiceRequest&) -> Expected<ServiceResponse, ServiceError> {
        return ServiceResponse::echo(large);
    };

    testing::RawServicePeer peer(handle_->socketPath());
    ASSERT_TRUE(peer.isConnected());
    ASSERT_TRUE(peer.write(testing::RawServicePeer::requestFrame(1, ServiceRequest::registerApp())));
    ASSERT_TRUE(runUntil(io_, [&] { return handle_->appClient()->isConnected(); }));
    // The raw peer never reads or answers, so this apps() call stays pending until the host ends
    // the connection.
    auto waiting = testing::spawn(io_, handle_->appClient()->apps());
    std::uint64_t id = 1;
    // Writes echo requests 2 ms apart until the waiter finishes, a write fails, or ids 2 to 100
    // (99 requests) have gone out.
    while (!waiting->done() && id < 100 && peer.write(testing::RawServicePeer::requestFrame(++id, ServiceRequest::echo("")))) {
        testing::runFor(io_, 2ms);
    }
    ASSERT_TRUE(runUntil(io_, [&] { return waiting->done() && handle_->activeConnections() == 0; }));
    // The pending call fails with a connection error instead of hanging.
    ASSERT_FALSE(waiting->value->has_value());
    EXPECT_EQ(waiting->value->error().errorDescription(), "XPC Mach connection error: Connection invalid");
    EXPECT_FALSE(handle_->appClient()->isConnected());
    // The server side closed the socket, not the peer.
    EXPECT_TRUE(peer.closedByServer(io_));
    ASSERT_TRUE(runUntil(io_, [&] { return handler_->disconnects == 1; }));
}

// A requirement the platform cannot enforce makes listen fail before any socket is created. The
// transport factory rejects the same requirement with the same message.
TEST_F(ServiceHostTests, ARequirementThisPlatformCannotEnforceFailsTheStart) {
    handle_.reset();
    auto listening = ServiceHost::listen(io_.get_executor(), handler_, "anchor apple generic");
    ASSERT_FALSE(listening.has_value());
    EXPECT_EQ(listening.error().message, "Failed to set the peer code-signing requirement (status -67052)");
    // The failed start leaves no socket file in the runtime folder.
    EXPECT_FALSE(std::filesystem::exists(runtime_.path() / ServiceConstants::machServiceName));

    auto transport = MachConnectionTransport::make(io_.get_executor(), {ServiceConstants::machServiceName, "anchor apple generic", nullptr, nullptr, clock_});
    ASSERT_FALSE(transport.has_value());
    EXPECT_EQ(transport.error().message, "Failed to set the peer code-signing requirement (status -67052)");
}

// Dropping the handle clears the peer records and removes the socket file, yet a client that was
// already accepted still gets its ping answered.
TEST_F(ServiceHostTests, ReleasingTheHandleRemovesTheSocketButKeepsAnsweringAcceptedConnections) {
    auto client = companion();
    registerCompanion(client);
    // Keeps its own reference to the peers object so it can still be inspected after handle_ is
    // released.
    const auto peers = handle_->peers();
    ASSERT_EQ(peers->peers().size(), 1u);
    handle_.reset();
    EXPECT_TRUE(peers->peers().empty());  // no record left to keep the connection alive at exit
    EXPECT_FALSE(std::filesystem::exists(runtime_.path() / ServiceConstants::machServiceName));
    EXPECT_TRUE(await(client->ping()).has_value());
}

}  // namespace
}  // namespace orvanta
