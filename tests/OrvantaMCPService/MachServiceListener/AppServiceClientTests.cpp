/*
 * Checks the app client, which the service uses to forward requests to a registered companion.
 * Each case starts the listener through LinkHarness and registers a companion whose
 * RecordingAppHandler answers from a lambda, sometimes after a delay on the manual clock. It then
 * drives client() calls on the shared io_context. Timing cases count clock sleepers to know when
 * both the client's 60-second time-out and the companion's delay are waiting, and only then
 * advance the clock. Other cases write hand-made frames through RawServicePeer, cancel callers,
 * drop companions, or put a hand-built server in the listener's place.
 */
#include "OrvantaMCPService/Link/AppServiceClient.h"

#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "platform/LoopEvent.h"
#include "tests/OrvantaMCPService/MachServiceListener/LinkHarness.h"
#include "tests/OrvantaMCPService/MachServiceListener/RawServicePeer.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::RecordingAppHandler;
using testing::runFor;
using testing::runUntil;

// The exact error a call past the 60-second limit must equal; it is compared with operator==, so
// the message text has to match word for word.
const ServiceClientError timedOut =
    ServiceClientError::transport(ServiceRemoteError{"The app request timed out after 60s"});

class AppServiceClientTests : public testing::LinkHarness {
protected:
    // The service-side client that sends AppRequests to whichever companion is registered, read
    // fresh from the listener handle on each use.
    std::shared_ptr<AppServiceClient> client() { return handle_->appClient(); }

    // A registered companion whose answers come from `answer`, after `delay`
    // on the manual clock when one is given.
    std::shared_ptr<RecordingAppHandler> connectCompanion(RecordingAppHandler::Answer answer,
                                                          std::optional<platform::Clock::Duration> delay = {}) {
        // With a delay, the handler sleeps on clock_ before answering, so only advance() can
        // release it; without one it answers as soon as the request arrives.
        auto handler = delay ? std::make_shared<RecordingAppHandler>(std::move(answer), clock_, *delay)
                             : std::make_shared<RecordingAppHandler>(std::move(answer));
        // Kept in companion_ so later steps can call disconnect() or connection() on this
        // companion.
        companion_ = companion(handler);
        // Awaits registration, so the client reports a companion as soon as this returns.
        registerCompanion(companion_);
        return handler;
    }

    std::shared_ptr<MCPServiceClient> companion_;
};

// With no companion registered, a call fails straight away with an appUnavailable service error,
// and the description wraps that error's message in a fixed sentence.
TEST_F(AppServiceClientTests, WithoutACompanionEveryRequestFailsAtOnce) {
    EXPECT_FALSE(client()->isConnected());
    auto apps = await(client()->apps());
    ASSERT_FALSE(apps.has_value());
    EXPECT_EQ(apps.error(), ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    EXPECT_EQ(apps.error().errorDescription(), "Orvanta isn't reachable: Orvanta isn't running");
}

TEST_F(AppServiceClientTests, RequestsAndRepliesPassUnchanged) {
    auto handler = connectCompanion([](const AppRequest& request) -> Expected<AppResponse, ServiceError> {
        if (request.is<AppRequest::Apps>()) {
            // Two single-app answers are joined in Zeta, Alpha order, so a client that sorted by
            // name would put Alpha first and fail the check below.
            return AppResponse::apps({testing::appsNamed("Zeta")->expectApps()->front(),
                                      testing::appsNamed("Alpha")->expectApps()->front()});
        }
        if (request.is<AppRequest::Runs>()) {
            return unexpected(ServiceError::locked());
        }
        return AppResponse::ok();  // the wrong case for everything else
    });
    EXPECT_TRUE(client()->isConnected());

    auto apps = await(client()->apps());
    ASSERT_TRUE(apps.has_value()) << apps.error().descriptionText();
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ((*apps)[0].name, "Zeta");  // the companion's order

    // The companion's locked error must reach the caller unchanged, wrapped as a Service-kind
    // client error.
    auto runs = await(client()->runs(std::nullopt, "W1", ServiceBuildRunDateRange::lastWeek));
    ASSERT_FALSE(runs.has_value());
    EXPECT_EQ(runs.error(), ServiceClientError::service(ServiceError::locked()));

    auto status = await(client()->connectionStatus(true));
    ASSERT_FALSE(status.has_value());
    ASSERT_TRUE(status.error().is<ServiceClientError::Service>());
    // rfind(prefix, 0) == 0 is a starts-with test: a reply of the wrong response case is reported
    // as a Service-kind mismatch whose text begins with the expected case.
    EXPECT_EQ(status.error().errorDescription().rfind("Expected a connectionStatus", 0), 0u)
        << status.error().errorDescription();

    (void)await(client()->workflows(std::nullopt));
    // The four requests are apps, runs, connectionStatus and workflows, so index 3 is the
    // workflows call made with no app id.
    ASSERT_EQ(handler->requests.size(), 4u);
    EXPECT_EQ(encodeMessage(handler->requests[3]).value(), "{\"workflows\":{}}");  // no appID key
}

// The companion answers after 59 seconds, one second inside the 60-second limit, so the reply wins
// and its pending entry is removed.
TEST_F(AppServiceClientTests, AReplyAt59SecondsWins) {
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Late"); }, 59s);
    auto call = testing::spawn(io_, client()->apps());
    // Advancing only once both sleepers are waiting means both count their delay from the same
    // clock time.
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 2; }));  // the time-out and the companion
    advance(59s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    ASSERT_TRUE(call->value->has_value()) << call->value->error().descriptionText();
    EXPECT_EQ((*call->value)->front().name, "Late");
    EXPECT_EQ(client()->pendingCount(), 0u);
}

// The companion answers at 61 seconds. At 59 the call is still open, and at 60 the time-out fails
// it and removes its entry. The reply at 61 then finds no entry, and the link still carries later
// requests.
TEST_F(AppServiceClientTests, At60SecondsTheCallFailsAndTheReplyAt61SecondsIsDropped) {
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Too late"); }, 61s);
    auto call = testing::spawn(io_, client()->apps());
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 2; }));
    advance(59s);
    EXPECT_FALSE(call->done());
    advance(1s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    ASSERT_FALSE(call->value->has_value());
    EXPECT_EQ(call->value->error(), timedOut);
    EXPECT_EQ(call->value->error().errorDescription(), "The app request timed out after 60s");
    EXPECT_EQ(client()->pendingCount(), 0u);
    advance(1s);  // the reply arrives and finds nobody waiting
    EXPECT_EQ(client()->pendingCount(), 0u);
    // The companion answers ping itself, without its delayed handler, so this returns without any
    // clock movement.
    EXPECT_TRUE(await(client()->send(AppRequest::ping())).has_value());  // the link is fine
}

// A one-hour companion delay means only cancellation can end this call; terminal cancellation must
// end it with the cancelled error and remove its entry without the clock moving.
TEST_F(AppServiceClientTests, ACancelledCallEndsAtOnceAndLeavesNoEntryBehind) {
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Never read"); }, 3600s);
    asio::cancellation_signal cancel;
    auto call = testing::spawn(io_, client()->apps(), &cancel);
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 2; }));
    // One entry exists before cancelling, so the zero count afterwards shows that cancellation
    // removed it.
    EXPECT_EQ(client()->pendingCount(), 1u);
    cancel.emit(asio::cancellation_type::terminal);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));  // the clock never moved
    ASSERT_FALSE(call->value->has_value());
    EXPECT_EQ(call->value->error(), ServiceClientError::cancelled());
    EXPECT_EQ(client()->pendingCount(), 0u);
}

// A caller whose cancellation is already set when it calls apps() must get the cancelled error
// without a pending entry, a time-out sleeper or any request reaching the companion.
TEST_F(AppServiceClientTests, ACallerCancelledBeforeItAsksSendsNothingAndLeavesNoEntry) {
    auto handler = connectCompanion([](const AppRequest&) { return testing::appsNamed("Unasked"); });
    platform::LoopEvent never(io_.get_executor());
    // A caller that goes on after its cancellation instead of throwing.
    auto lateCaller = [&]() -> asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> {
        // Turns off throwing on cancellation, so this coroutine keeps running after the signal and
        // goes on to call apps() while already cancelled.
        co_await asio::this_coro::throw_if_cancelled(false);
        (void)co_await never.wait();
        co_return co_await client()->apps();
    };
    asio::cancellation_signal cancel;
    auto call = testing::spawn(io_, lateCaller(), &cancel);
    // Lets the coroutine reach the wait before the signal is emitted.
    runFor(io_, 5ms);
    cancel.emit(asio::cancellation_type::terminal);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    ASSERT_FALSE(call->value->has_value());
    EXPECT_EQ(call->value->error(), ServiceClientError::cancelled());
    EXPECT_EQ(client()->pendingCount(), 0u);
    EXPECT_EQ(clock_->sleeperCount(), 0u);
    // Gives any request that might have been sent time to reach the companion before checking that
    // none did.
    runFor(io_, 20ms);
    EXPECT_TRUE(handler->requests.empty());
}

// A second connection writes forged replies for every recent message id. The waiting call must
// ignore them all and finish only with the registered companion's answer after its 10-second
// delay.
TEST_F(AppServiceClientTests, AnotherPeerCannotAnswerForTheCompanion) {
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Genuine"); }, 10s);
    auto call = testing::spawn(io_, client()->apps());
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 2; }));
    // Ids are sequential: a forger answers every recent one.
    const auto newest = platform::ServiceConnection::makeMessageID();
    testing::RawServicePeer forger(handle_->socketPath());
    platform::ServiceDictionary forged;
    ASSERT_TRUE(encodePayload(testing::appsNamed("Forged").value(), forged));
    // Covers the 51 ids from newest-50 to newest, or from 1 when newest is 50 or less; for
    // example, newest 120 gives ids 70 to 120.
    for (std::uint64_t id = newest > 50 ? newest - 50 : 1; id <= newest; ++id) {
        // Each frame has its own id (offset by a million), names id as the message it answers, and
        // asks for no reply.
        ASSERT_TRUE(forger.write(*platform::encodeServiceFrame({id + 1000000, id, false, forged})));
    }
    runFor(io_, 50ms);
    EXPECT_FALSE(call->done());
    // Still one entry: no forged reply was matched to the call.
    EXPECT_EQ(client()->pendingCount(), 1u);
    advance(10s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    ASSERT_TRUE(call->value->has_value()) << call->value->error().descriptionText();
    EXPECT_EQ((*call->value)->front().name, "Genuine");
}

// The raw peer registers as the companion itself and answers each apps request with a bad body.
// Each case must fail its call with a Transport error whose description contains the reason, and
// must remove its entry.
TEST_F(AppServiceClientTests, AReplyThatDoesNotDecodeFailsItsCallWithTheReason) {
    testing::RawServicePeer peer(handle_->socketPath());  // a companion that answers what it likes
    // A hand-framed registration under id 1, which the listener answers before any app request is
    // forwarded.
    ASSERT_TRUE(peer.write(testing::RawServicePeer::requestFrame(1, ServiceRequest::registerApp())));
    ASSERT_TRUE(peer.readFrame(io_).has_value());  // its ok
    struct Case {
        const char* name;
        std::optional<std::string> payload;  // none: no "payload" at all
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no payload", std::nullopt, "XPC message is missing its payload"},
        {"no case", "{}", "Invalid number of keys found, expected one."},
        {"not JSON", "apps", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto call = testing::spawn(io_, client()->apps());
        // Runs the loop until the listener forwards the new apps request to this peer.
        auto request = peer.readFrame(io_);
        ASSERT_TRUE(request.has_value());
        // The reply carries its own id and names the request's id as the one it answers, so it is
        // routed to the waiting call.
        platform::ServiceFrame reply{request->messageID + 1000, request->messageID, false, {}};
        if (testCase.payload) {
            // Only set when a payload is given, so the no-payload case sends an empty body.
            reply.body.setData("payload", *testCase.payload);
        }
        ASSERT_TRUE(peer.write(*platform::encodeServiceFrame(reply)));
        ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
        ASSERT_FALSE(call->value->has_value());
        EXPECT_TRUE(call->value->error().is<ServiceClientError::Transport>());
        // For the not-JSON case the reason is empty, and find("") returns 0, so only the error
        // kind is checked there.
        EXPECT_NE(call->value->error().errorDescription().find(testCase.reason), std::string::npos)
            << call->value->error().errorDescription();
        EXPECT_EQ(client()->pendingCount(), 0u);
    }
}

// Two calls wait on a companion with a one-hour delay. Disconnecting it must fail both at once
// with the same transport error, clear every entry and, soon after, make the client report no
// companion.
TEST_F(AppServiceClientTests, ACompanionThatDropsMidRequestFailsEveryWaitingCallAtOnce) {
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Never"); }, 3600s);
    auto first = testing::spawn(io_, client()->apps());
    auto second = testing::spawn(io_, client()->workflows("A1"));
    // Four sleepers: each call's time-out plus each request's companion delay.
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 4; }));
    companion_->disconnect();
    ASSERT_TRUE(runUntil(io_, [&] { return first->done() && second->done(); }));  // the clock never moved
    const auto dropped = ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: Connection invalid"});
    EXPECT_EQ(first->value->error(), dropped);
    EXPECT_EQ(second->value->error(), dropped);
    EXPECT_EQ(client()->pendingCount(), 0u);
    // The connected flag can change after the calls fail, so it is polled rather than checked
    // once.
    ASSERT_TRUE(runUntil(io_, [&] { return !client()->isConnected(); }));
}

// Two companions are registered and the newest answers. The older one going away must leave the
// newest's pending call open until its own answer arrives.
TEST_F(AppServiceClientTests, AnOlderCompanionGoingAwayLeavesTheNewestOnesRequestsWaiting) {
    auto older = companion(std::make_shared<RecordingAppHandler>([](const AppRequest&) { return testing::appsNamed("Older"); }));
    registerCompanion(older);
    connectCompanion([](const AppRequest&) { return testing::appsNamed("Newest"); }, 10s);
    auto call = testing::spawn(io_, client()->apps());
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 2; }));
    older->disconnect();
    // The listener has processed the older companion's disconnect before the call is checked.
    ASSERT_TRUE(runUntil(io_, [&] { return handle_->peers()->peers().size() == 1; }));
    EXPECT_FALSE(call->done());
    EXPECT_EQ(client()->pendingCount(), 1u);
    advance(10s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    ASSERT_TRUE(call->value->has_value()) << call->value->error().descriptionText();
    EXPECT_EQ((*call->value)->front().name, "Newest");
}

// A companion without a handler never answers, so only the 60-second time-out can end the call.
TEST_F(AppServiceClientTests, ACompanionWithoutHandlerLeavesRequestsUnanswered) {
    companion_ = companion();  // no AppRequestHandling: even ping goes unanswered
    registerCompanion(companion_);
    auto call = testing::spawn(io_, client()->send(AppRequest::ping()));
    // One sleeper only, the client's time-out, because there is no companion delay.
    ASSERT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 1; }));
    runFor(io_, 20ms);
    EXPECT_FALSE(call->done());
    advance(60s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(call->value->error(), timedOut);
}

// The companion answers ping without its handler and passes the handler's signedOut error back as
// a Service error. In the second half, a hand-built server at the listener's socket path sends a
// request with no payload, and the companion must answer with a failure naming why it could not
// read it.
TEST_F(AppServiceClientTests, TheCompanionAnswersPingItselfAndRefusesWhatItCannotRead) {
    auto handler = connectCompanion([](const AppRequest&) -> Expected<AppResponse, ServiceError> {
        return unexpected(ServiceError::signedOut());
    });
    EXPECT_EQ(await(client()->send(AppRequest::ping())).value(), AppResponse::ok());
    EXPECT_TRUE(handler->requests.empty());
    EXPECT_EQ(await(client()->apps()).error(), ServiceClientError::service(ServiceError::signedOut()));

    // A server of our own in the listener's place sends what it likes.
    const auto path = handle_->socketPath();
    // Stops the listener so the hand-built server can listen at the same path.
    handle_.reset();
    // Drops the companion's old link, so connection() below opens a new one to the hand-built
    // server.
    companion_->disconnect();
    std::shared_ptr<platform::ServiceConnection> accepted;
    std::optional<AppResponse> reply;
    auto server = platform::ServiceListener::atPath(io_.get_executor(), path);
    server->setConnectionHandler([&](std::shared_ptr<platform::ServiceConnection> connection) {
        connection->setEventHandler([&](platform::ServiceEvent event) {
            // Only frames that answer a message (non-zero replyTo) are taken as the companion's
            // reply.
            if (auto* answer = std::get_if<platform::ServiceMessage>(&event); answer && answer->replyTo() != 0) {
                reply = decodePayload<AppResponse>(answer->body()).value();
            }
        });
        connection->resume();
        // Kept so the connection stays alive after the handler returns; it also tells the loop
        // below that a peer has connected.
        accepted = std::move(connection);
    });
    ASSERT_TRUE(server->resume().has_value());
    ASSERT_TRUE(companion_->connection().has_value());  // connects
    ASSERT_TRUE(runUntil(io_, [&] { return accepted != nullptr; }));
    // An empty message has no payload key, which is what makes the companion refuse it.
    ASSERT_TRUE(accepted->sendRequest(platform::ServiceMessage(), platform::ServiceConnection::makeMessageID()));
    ASSERT_TRUE(runUntil(io_, [&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, AppResponse::failure(ServiceError::message(
                          "Undecodable request: XPC message is missing its payload")));
}

}  // namespace
}  // namespace orvanta
