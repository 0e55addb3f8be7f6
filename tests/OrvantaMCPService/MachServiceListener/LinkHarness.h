/*
 * Starts the real listener on io_ in SetUp, with a RecordingRequestHandler for the server side and
 * the shared manual clock. runtime_ and runtimeVariable_ are set up before SetUp, so the runtime
 * directory points into a private folder. companion() builds clients on the same executor and
 * clock, optionally with a RecordingAppHandler. await runs a task to its end on io_. advance()
 * moves the manual clock and then runs the loop briefly so woken coroutines can proceed.
 */
#pragma once
// The server's listener and companion clients on one loop, talking over a
// real socket in a private runtime folder, timed by one manual clock.

#include <asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "OrvantaMCPService/Link/MCPServiceClient.h"
#include "OrvantaMCPService/Link/MachConnectionTransport.h"
#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"
#include "platform/LoopEvent.h"
#include "platform/ManualClock.h"
#include "tests/OrvantaMCPService/CompanionTestSupport.h"
#include "tests/OrvantaMCPService/Link/LinkTestSupport.h"

namespace orvanta::testing {

using namespace std::chrono_literals;

// Waits until the loop's io_context is destroyed: a request never answered.
inline asio::awaitable<void> hangForever() {
    platform::LoopEvent never(co_await asio::this_coro::executor);
    (void)co_await never.wait();
}

// The application's side of the listener: records what reaches it.
class RecordingRequestHandler final : public MCPServerRequestHandling {
public:
    using Answer = std::function<Expected<ServiceResponse, ServiceError>(const ServiceRequest&)>;

    // Records the request first, so callers can wait on requests.size() even while the handler
    // hangs. Then it hangs if told to, answers from answer if set, or else echoes "handled " plus
    // the request's case name.
    asio::awaitable<Expected<ServiceResponse, ServiceError>> handle(ServiceRequest request) override {
        requests.push_back(request);
        if (hangs) {
            co_await hangForever();
        }
        if (answer) {
            co_return answer(request);
        }
        co_return ServiceResponse::echo("handled " + std::string(request.caseName()));
    }
    // Counts every peer disconnect the listener reports to the application side.
    asio::awaitable<void> peerDidDisconnect() override {
        ++disconnects;
        co_return;
    }

    std::vector<ServiceRequest> requests;
    int disconnects = 0;
    // Read on each request, so it must be set before the requests are sent.
    bool hangs = false;
    Answer answer;
};

// The companion application's side: answers AppRequests, optionally after a
// wait on the shared clock.
class RecordingAppHandler final : public AppRequestHandling {
public:
    using Answer = std::function<Expected<AppResponse, ServiceError>(const AppRequest&)>;

    // With no clock the handler answers at once; the delay defaults to zero.
    RecordingAppHandler(Answer answerWith, std::shared_ptr<platform::Clock> clock = nullptr,
                        platform::Clock::Duration delay = {})
        : answer(std::move(answerWith)), clock_(std::move(clock)), delay_(delay) {}

    // Records the request, then sleeps delay_ on the shared clock if one was given. That sleep
    // adds one to the clock's sleeper count until advance() releases it. An error from answer is
    // passed back unchanged.
    asio::awaitable<Expected<AppAnswer, ServiceError>> handle(AppRequest request) override {
        requests.push_back(request);
        if (clock_) {
            co_await clock_->sleep(delay_);
        }
        auto answered = answer(request);
        if (!answered) {
            co_return unexpected(std::move(answered).error());
        }
        co_return std::move(*answered);
    }

    std::vector<AppRequest> requests;
    Answer answer;

private:
    std::shared_ptr<platform::Clock> clock_;
    platform::Clock::Duration delay_;
};

class LinkHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // No socket path is given; the manual clock is passed so the listener's timers run on the
        // same clock the tests advance.
        auto listening = ServiceHost::listen(io_.get_executor(), handler_, ServiceConstants::peerCodeSigningRequirement,
                                             {.serviceName = ServiceConstants::machServiceName, .socketPath = std::nullopt, .clock = clock_});
        ASSERT_TRUE(listening.has_value()) << listening.error().message;
        handle_ = std::move(*listening);
    }

    // Without a handler the companion has nothing to answer app requests with.
    std::shared_ptr<MCPServiceClient> companion(std::shared_ptr<AppRequestHandling> handler = nullptr) {
        return MCPServiceClient::make(io_.get_executor(), ServiceConstants::machServiceName, std::move(handler),
                                      clock_);
    }

    template <class T>
    T await(asio::awaitable<T> task) {
        return testing::await(io_, std::move(task));
    }

    // Registers and waits until the listener has recorded it.
    void registerCompanion(const std::shared_ptr<MCPServiceClient>& client) {
        // Awaits the registration reply, so the listener has recorded the companion before this
        // returns.
        auto registered = await(client->registerApp());
        ASSERT_TRUE(registered.has_value()) << registered.error().descriptionText();
    }

    void advance(platform::Clock::Duration duration) {
        clock_->advance(duration);
        // Moving the clock only makes sleepers due; running the loop for 10ms lets them and their
        // follow-up work actually run.
        runFor(io_, 10ms);
    }

    // Declared first, so it is destroyed last, after every member that holds its executor; this
    // also ends any hangForever waits.
    asio::io_context io_;
    TemporaryFolder runtime_;
    ScopedEnvironment runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
    std::shared_ptr<RecordingRequestHandler> handler_ = std::make_shared<RecordingRequestHandler>();
    std::shared_ptr<ServiceListenerHandle> handle_;
};

// One app whose id and name are both name, with a bundle id built from it.
inline Expected<AppResponse, ServiceError> appsNamed(const std::string& name) {
    return AppResponse::apps({ServiceApp{.id = name, .name = name, .bundleID = "com.example." + name, .iconTemplateURL = std::nullopt, .latestBuildDate = std::nullopt}});
}

}  // namespace orvanta::testing
