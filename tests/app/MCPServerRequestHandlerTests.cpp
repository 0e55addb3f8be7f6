/*
 * Checks how MCPServerRequestHandler answers requests from the local service by awaiting handle()
 * on the loop against a real MCPEndpointController. Echo is answered, and the listener's own
 * requests come back as failure replies rather than errors. The endpoint probe and port moves
 * report the controller's binding. Two tests depend on timing: one shows that a probe is answered
 * while a move still waits behind a start, and the other sends a probe from inside the server
 * factory during a move.
 */
#include "app/MCPServerRequestHandler.h"

#include "tests/app/EndpointTestSupport.h"

#include <asio/use_future.hpp>

#include <future>
#include <thread>

namespace orvanta {
namespace {

using testing_support::EndpointControllerTest;
using Answer = Expected<ServiceResponse, ServiceError>;

class RequestHandlerTest : public EndpointControllerTest {
protected:
    // Blocks the test thread until the loop has finished handling the request.
    Answer ask(ServiceRequest request) { return await(handler_.handle(std::move(request))); }

    // Declared before handler_ because the handler is initialized from controller_, and members
    // are built in declaration order.
    std::shared_ptr<MCPEndpointController> controller_ = makeController();
    MCPServerRequestHandler handler_{controller_};
};

TEST_F(RequestHandlerTest, AnswersEchoAndLeavesTheListenersOwnRequestsUnsupported) {
    EXPECT_EQ(ask(ServiceRequest::echo("")), Answer(ServiceResponse::echo("")));
    // Non-ASCII text and a newline come back byte for byte, just as the empty string does.
    EXPECT_EQ(ask(ServiceRequest::echo("Grüße\n")), Answer(ServiceResponse::echo("Grüße\n")));
    for (const auto& [request, name] : {std::pair{ServiceRequest::ping(), "ping"},
                                        std::pair{ServiceRequest::registerApp(), "registerApp"},
                                        std::pair{ServiceRequest::serverInfo(), "serverInfo"}}) {
        SCOPED_TRACE(name);
        const auto answer = ask(request);
        // The call itself succeeds. The failure is carried inside the response, so this request is
        // not an error.
        ASSERT_TRUE(answer) << "a failure reply, not a failed call";
        EXPECT_EQ(*answer, ServiceResponse::failure(ServiceError::unsupportedRequest(name)));
    }
    EXPECT_EQ(ServiceError::unsupportedRequest("ping").displayMessage(),
              "The installed MCP server doesn't support ping.");
}

TEST_F(RequestHandlerTest, TheEndpointProbeReportsWhereTheEndpointListens) {
    const Answer notListening = unexpected(ServiceError::message("The MCP endpoint isn't listening."));
    // Before the first start there is no binding, and the probe answers with an error rather than
    // a response.
    EXPECT_EQ(ask(ServiceRequest::httpEndpoint()), notListening) << "before the first bind";

    await(controller_->start(nullptr));
    // The second value is false while the configured port is in use, and true after a move has
    // fallen back.
    EXPECT_EQ(ask(ServiceRequest::httpEndpoint()), Answer(ServiceResponse::httpEndpoint(configuredPort_, false)));

    const auto outOfRange = ask(ServiceRequest::setHTTPPort(70000));
    // 70000 is refused before any move, so the endpoint stays where it was, as the next probe
    // shows.
    EXPECT_EQ(outOfRange, Answer(unexpected(ServiceError::message("Port 70000 is outside the range a listener can bind."))));
    EXPECT_EQ(ask(ServiceRequest::httpEndpoint()), Answer(ServiceResponse::httpEndpoint(configuredPort_, false)));

    // HeldPort keeps the port bound, so the move cannot take it and the controller falls back to
    // fallbackPort_, reporting true.
    testing_support::HeldPort taken;
    EXPECT_EQ(ask(ServiceRequest::setHTTPPort(taken.port())), Answer(ServiceResponse::httpEndpoint(fallbackPort_, true)));
    EXPECT_EQ(ask(ServiceRequest::httpEndpoint()), Answer(ServiceResponse::httpEndpoint(fallbackPort_, true)));

    await(controller_->stop());
    EXPECT_EQ(ask(ServiceRequest::httpEndpoint()), notListening) << "after quit";
    // After the stop, a move is refused in the same way as a probe.
    EXPECT_EQ(ask(ServiceRequest::setHTTPPort(testing_support::freePort())), notListening);
}

TEST_F(RequestHandlerTest, ProbesAreNeverQueuedBehindMoves) {
    // The start holds its turn until the main thread has shown its URL, and
    // this thread (the main thread) does not run yet: the move waits.
    asio::co_spawn(loop_.executor(), controller_->start(nullptr), asio::detached);
    std::optional<Answer> moved;
    const int target = testing_support::freePort();
    auto move = [&]() -> asio::awaitable<void> { moved = co_await handler_.handle(ServiceRequest::setHTTPPort(target)); };
    asio::co_spawn(loop_.executor(), std::move(move), asio::detached);
    // Polls every 10 ms, for at most about 10 s, until the start has bound the configured port.
    // The probe then runs while the start and the move are both still pending.
    for (int wait = 0; wait < 1000 && testing_support::isFree(configuredPort_); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    auto probe = [this]() -> asio::awaitable<std::optional<Answer>> {
        co_return co_await handler_.handle(ServiceRequest::httpEndpoint());
    };
    // use_future lets the test thread wait with a deadline without running the main thread, which
    // would let the start and the move finish.
    auto probed = asio::co_spawn(loop_.executor(), std::move(probe), asio::use_future);
    ASSERT_EQ(probed.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the probe waited for the move";
    // The move has not run yet, so the probe still names the configured port.
    EXPECT_EQ(probed.get(), Answer(ServiceResponse::httpEndpoint(configuredPort_, false)));

    // Running the main thread lets the start finish its turn, and the move then completes.
    EXPECT_TRUE(mainThread_.runUntil([&] { return moved.has_value(); }));
    EXPECT_EQ(*moved, Answer(ServiceResponse::httpEndpoint(target, false)));
    EXPECT_EQ(model_.endpoint(), urlFor(target));
    await(controller_->stop());
}

// The factory is called on every server made. The first call comes from the start, and the second
// from inside the move.
class RequestHandlerDuringAMoveTest : public EndpointControllerTest {
protected:
    // Every server after the first is made in the middle of a move: the old
    // server has stopped, the new one is not bound yet.
    std::shared_ptr<MCPEndpointController> controller_ = std::make_shared<MCPEndpointController>(
        MCPEndpointController::Dependencies{
            .loop = loop_.executor(),
            .serverFactory = serverFactory([this] { duringMove(); }),
            .mainThread = mainThread_,
            .model = model_,
            .fallbackPort = fallbackPort_,
        });
    MCPServerRequestHandler handler_{controller_};
    int made_ = 0;
    // The outer optional records whether the value was captured, and the inner one is the
    // controller's binding at that moment.
    std::optional<std::optional<MCPEndpointController::Binding>> bindingDuringMove_;
    std::optional<Answer> probeDuringMove_;

    void duringMove() {
        // The first server belongs to the start, not to a move, so nothing is checked for it.
        if (++made_ < 2) {
            return;
        }
        bindingDuringMove_ = controller_->binding();
        auto probe = [this]() -> asio::awaitable<void> {
            probeDuringMove_ = co_await handler_.handle(ServiceRequest::httpEndpoint());
        };
        // Detached, so the probe may run before or after the new server binds. The test accepts
        // either answer, but never the old port.
        asio::co_spawn(loop_.executor(), std::move(probe), asio::detached);
    }
};

TEST_F(RequestHandlerDuringAMoveTest, AProbeDuringAMoveNeverNamesTheClosedPort) {
    await(controller_->start(nullptr));
    const int target = testing_support::freePort();
    EXPECT_EQ(await(handler_.handle(ServiceRequest::setHTTPPort(target))),
              Answer(ServiceResponse::httpEndpoint(target, false)));
    ASSERT_TRUE(bindingDuringMove_.has_value());
    EXPECT_EQ(*bindingDuringMove_, std::nullopt) << "the old binding is gone once its server has stopped";
    EXPECT_TRUE(mainThread_.runUntil([&] { return probeDuringMove_.has_value(); }));
    const Answer notListening = unexpected(ServiceError::message("The MCP endpoint isn't listening."));
    EXPECT_TRUE(*probeDuringMove_ == notListening ||
                *probeDuringMove_ == Answer(ServiceResponse::httpEndpoint(target, false)))
        << "the old port " << configuredPort_ << " no longer listens";
    await(controller_->stop());
}

}  // namespace
}  // namespace orvanta
