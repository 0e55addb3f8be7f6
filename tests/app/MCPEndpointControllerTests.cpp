/*
 * Runs MCPEndpointController over real loopback sockets through start, rebind and stop. The tests
 * check the binding it reports, the port stored in user defaults, the status model, and which
 * ports are still listening afterwards. Each coroutine is awaited on the event loop while the test
 * thread acts as the main thread. HeldPort occupies ports so that binds fail, and isFree checks
 * which ports are still bound. The configured port comes from ORVANTA_MCP_PORT and the fallback
 * port goes to both the controller and its servers, so holding either port steers where a bind
 * lands.
 */
#include "tests/app/EndpointTestSupport.h"

#include "platform/Log.h"

namespace orvanta {
namespace {

using testing_support::EndpointControllerTest;
using testing_support::HeldPort;
using testing_support::freePort;
using testing_support::isFree;
using Binding = MCPEndpointController::Binding;

TEST_F(EndpointControllerTest, StartBindsTheConfiguredPortAndShowsIt) {
    auto controller = makeController();
    // Before start, the model already shows the starting status.
    EXPECT_EQ(model_.statusText(), "Starting\u2026");
    await(controller->start(nullptr));
    // The flag is false because the configured port was free and no fallback happened.
    EXPECT_EQ(bindingOf(controller), (Binding{configuredPort_, false}));
    EXPECT_EQ(model_.endpoint(), urlFor(configuredPort_));
    EXPECT_EQ(model_.endpointFailure(), std::nullopt);
    EXPECT_FALSE(isFree(configuredPort_));

    await(controller->stop());
    EXPECT_EQ(bindingOf(controller), std::nullopt);
    EXPECT_TRUE(isFree(configuredPort_));
    EXPECT_EQ(model_.endpoint(), urlFor(configuredPort_)) << "stopping leaves the model alone";
}

TEST_F(EndpointControllerTest, StartFallsBackWhenTheConfiguredPortIsTaken) {
    // Holding the configured port makes the server fall back itself, so the binding reports the
    // fallback port with the flag set.
    HeldPort taken(configuredPort_);
    auto controller = makeController();
    await(controller->start(nullptr));
    EXPECT_EQ(bindingOf(controller), (Binding{fallbackPort_, true}));
    EXPECT_EQ(model_.endpoint(), urlFor(fallbackPort_));
    await(controller->stop());
}

TEST_F(EndpointControllerTest, AFailedStartShowsWhyAndLogsNothing) {
    HeldPort taken(configuredPort_);
    HeldPort fallbackTaken(fallbackPort_);
    auto controller = makeController();
    // The capture collects records only from this point, so it sees just what start logs.
    platform::LogCapture capture;
    await(controller->start(nullptr));
    EXPECT_EQ(bindingOf(controller), std::nullopt);
    EXPECT_EQ(model_.endpoint(), std::nullopt);
    // The failure shown is for the fallback port, the last one tried, and the status text is that
    // same string.
    EXPECT_EQ(model_.endpointFailure(), MCPHTTPServerError::portUnavailable(fallbackPort_).errorDescription());
    EXPECT_EQ(model_.statusText(), *model_.endpointFailure());
    for (const auto& record : capture.records()) {
        EXPECT_NE(record.category, "MCPEndpointController") << record.message;
    }
    await(controller->stop());
}

TEST_F(EndpointControllerTest, PortsOutsideTheRangeChangeNothing) {
    // A stored 4242 must survive each refused move, which shows that out-of-range ports are
    // rejected before anything is written.
    ASSERT_TRUE(platform::UserDefaults::standard().set(MCPHTTPServerConfiguration::portDefaultsKey, std::int64_t{4242}));
    auto controller = makeController();
    await(controller->start(nullptr));
    // 0 and -1 lie below, and 65536 and 70000 above, the ports a listener can bind. Each must
    // produce a message error and leave the binding, stored port and endpoint as they were.
    for (const std::int64_t port : {std::int64_t{0}, std::int64_t{65536}, std::int64_t{-1}, std::int64_t{70000}}) {
        SCOPED_TRACE(port);
        const auto moved = await(controller->rebind(port));
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error(), ServiceError::message("Port " + std::to_string(port) +
                                                       " is outside the range a listener can bind."));
        EXPECT_EQ(bindingOf(controller), (Binding{configuredPort_, false}));
        EXPECT_EQ(storedPort(), 4242);
        EXPECT_EQ(model_.endpoint(), urlFor(configuredPort_));
    }
    await(controller->stop());
}

TEST_F(EndpointControllerTest, AMoveToAFreePortStoresItAndFreesTheOldOne) {
    auto controller = makeController();
    await(controller->start(nullptr));
    const int target = freePort();
    EXPECT_EQ(await(controller->rebind(target)), (Expected<Binding, ServiceError>(Binding{target, false})));
    EXPECT_EQ(storedPort(), target);
    EXPECT_EQ(model_.endpoint(), urlFor(target));
    // A successful move stores the new port and stops the old server, which frees the configured
    // port.
    EXPECT_TRUE(isFree(configuredPort_)) << "the replaced server no longer listens";
    EXPECT_FALSE(isFree(target));
    await(controller->stop());
    EXPECT_TRUE(isFree(target));
}

TEST_F(EndpointControllerTest, AMoveToATakenPortFallsBackAndForgetsTheStoredPort) {
    ASSERT_TRUE(platform::UserDefaults::standard().set(MCPHTTPServerConfiguration::portDefaultsKey, std::int64_t{4242}));
    auto controller = makeController();
    await(controller->start(nullptr));
    // With no argument, HeldPort binds a system-chosen port and keeps it occupied for the test.
    HeldPort taken;
    EXPECT_EQ(await(controller->rebind(taken.port())), (Expected<Binding, ServiceError>(Binding{fallbackPort_, true})));
    // After a fallback, the stored 4242 is cleared to 0 rather than replaced with the fallback
    // port.
    EXPECT_EQ(storedPort(), 0);
    EXPECT_EQ(model_.endpoint(), urlFor(fallbackPort_));
    await(controller->stop());
}

TEST_F(EndpointControllerTest, AFailedMoveComesBackOnTheFallbackPortAndReportsTheFirstFailure) {
    // With this flag false, each server's fallback port is the port it was asked for, so a taken
    // port fails that server outright. The controller's own retry then lands on fallbackPort_ with
    // the flag false.
    serverFallsBack_ = false;
    ASSERT_TRUE(platform::UserDefaults::standard().set(MCPHTTPServerConfiguration::portDefaultsKey, std::int64_t{4242}));
    auto controller = makeController();
    await(controller->start(nullptr));
    HeldPort taken;
    // The failure for the requested port is what the move must return, even though the retry
    // succeeded.
    const std::string first = MCPHTTPServerError::portUnavailable(taken.port()).errorDescription();

    platform::LogCapture capture;
    const auto moved = await(controller->rebind(taken.port()));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), ServiceError::message(first));
    EXPECT_EQ(bindingOf(controller), (Binding{fallbackPort_, false}));
    EXPECT_EQ(model_.endpoint(), urlFor(fallbackPort_));
    EXPECT_EQ(storedPort(), 0);
    EXPECT_TRUE(isFree(configuredPort_));
    const auto records = capture.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().level, platform::LogLevel::error);
    // The first record is an error that names the requested port and repeats the first failure.
    EXPECT_EQ(records.front().message, "Rebinding on " + std::to_string(taken.port()) + " failed: " + first);
    await(controller->stop());
}

TEST_F(EndpointControllerTest, WhenBothBindsFailNothingListensAndTheFirstFailureShows) {
    auto controller = makeController();
    await(controller->start(nullptr));
    HeldPort taken;
    // Both the requested and the fallback ports are held, so nothing can bind once the old server
    // is replaced.
    HeldPort fallbackTaken(fallbackPort_);
    const auto moved = await(controller->rebind(taken.port()));
    ASSERT_FALSE(moved);
    // The server itself fell back and found the fallback port taken too.
    const std::string first = MCPHTTPServerError::portUnavailable(fallbackPort_).errorDescription();
    EXPECT_EQ(moved.error(), ServiceError::message(first));
    EXPECT_EQ(bindingOf(controller), std::nullopt);
    EXPECT_EQ(model_.endpoint(), std::nullopt);
    EXPECT_EQ(model_.endpointFailure(), first);
    // After the failed move, the old server on the configured port no longer listens.
    EXPECT_TRUE(isFree(configuredPort_));
    await(controller->stop());
}

TEST_F(EndpointControllerTest, AFailedBindLeavesNothingBehindAndTheNextBindWorks) {
    auto controller = makeController();
    {
        // Start fails with both ports held, and so does a move back to the configured port.
        HeldPort taken(configuredPort_);
        HeldPort fallbackTaken(fallbackPort_);
        await(controller->start(nullptr));
        EXPECT_EQ(bindingOf(controller), std::nullopt);
        const auto moved = await(controller->rebind(configuredPort_));
        ASSERT_FALSE(moved) << "both the move's port and the fallback are held";
        EXPECT_EQ(bindingOf(controller), std::nullopt);
    }
    // The failed servers were dropped, not kept: the ports the test held are
    // free again and a move binds afresh.
    const int target = freePort();
    EXPECT_EQ(await(controller->rebind(target)), (Expected<Binding, ServiceError>(Binding{target, false})));
    EXPECT_EQ(bindingOf(controller), (Binding{target, false}));
    EXPECT_EQ(model_.endpoint(), urlFor(target));
    EXPECT_EQ(model_.endpointFailure(), std::nullopt);
    await(controller->stop());
    // After stop, none of the three ports used in this test is still bound.
    EXPECT_TRUE(isFree(target));
    EXPECT_TRUE(isFree(configuredPort_));
    EXPECT_TRUE(isFree(fallbackPort_));
}

TEST_F(EndpointControllerTest, AMoveBeforeStartHasNoAppConnection) {
    ASSERT_TRUE(platform::UserDefaults::standard().set(MCPHTTPServerConfiguration::portDefaultsKey, std::int64_t{4242}));
    auto controller = makeController();
    // Without a start there is no app connection. The move fails, its message reaches the model,
    // and the stored 4242 is cleared to 0.
    const auto moved = await(controller->rebind(freePort()));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), ServiceError::message("The MCP endpoint has no app connection."));
    EXPECT_EQ(model_.endpointFailure(), "The MCP endpoint has no app connection.");
    EXPECT_EQ(storedPort(), 0);
    await(controller->stop());
}

TEST_F(EndpointControllerTest, OverlappingMovesLeaveOnlyTheLastServerListening) {
    auto controller = makeController();
    const int first = freePort();
    const int second = freePort();
    std::optional<Expected<Binding, ServiceError>> firstMove;
    std::optional<Expected<Binding, ServiceError>> secondMove;
    bool started = false;
    // Start and two moves at once, as a companion that is quick to ask could.
    auto all = [&]() -> asio::awaitable<void> {
        auto startTask = [&]() -> asio::awaitable<void> {
            co_await controller->start(nullptr);
            started = true;
        };
        auto firstTask = [&]() -> asio::awaitable<void> { firstMove = co_await controller->rebind(first); };
        auto secondTask = [&]() -> asio::awaitable<void> { secondMove = co_await controller->rebind(second); };
        // All three run detached on the loop and the outer coroutine returns at once, so runUntil
        // below waits for their results.
        asio::co_spawn(loop_.executor(), std::move(startTask), asio::detached);
        asio::co_spawn(loop_.executor(), std::move(firstTask), asio::detached);
        asio::co_spawn(loop_.executor(), std::move(secondTask), asio::detached);
        co_return;
    };
    await(all());
    EXPECT_TRUE(mainThread_.runUntil([&] { return started && firstMove && secondMove; }));
    // Both moves report success in order, but only the second server keeps listening and only its
    // port is stored.
    EXPECT_EQ(*firstMove, (Expected<Binding, ServiceError>(Binding{first, false})));
    EXPECT_EQ(*secondMove, (Expected<Binding, ServiceError>(Binding{second, false})));
    EXPECT_EQ(bindingOf(controller), (Binding{second, false}));
    EXPECT_TRUE(isFree(configuredPort_));
    EXPECT_TRUE(isFree(first));
    EXPECT_FALSE(isFree(second));
    EXPECT_EQ(storedPort(), second);
    await(controller->stop());
    EXPECT_TRUE(isFree(second));
}

TEST_F(EndpointControllerTest, AfterQuitHasBegunMovesAreRefused) {
    auto controller = makeController();
    await(controller->start(nullptr));
    await(controller->stop());
    // After stop, moves are refused with a message different from the one for a controller that
    // never started.
    const auto moved = await(controller->rebind(freePort()));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), ServiceError::message("The MCP endpoint isn't listening."));
    EXPECT_EQ(bindingOf(controller), std::nullopt);
    EXPECT_TRUE(isFree(configuredPort_));
}

TEST_F(EndpointControllerTest, StoppingANeverStartedControllerDoesNothing) {
    auto controller = makeController();
    await(controller->stop());
    EXPECT_EQ(bindingOf(controller), std::nullopt);
    // Stopping a controller that never started leaves the model showing the starting status.
    EXPECT_EQ(model_.statusText(), "Starting\u2026");
}

}  // namespace
}  // namespace orvanta
