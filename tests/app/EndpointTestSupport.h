#pragma once
// The endpoint controller over real sockets: one event-loop thread, the test
// thread as the main thread, a private configuration folder, and ports held
// by the test to make binds fail.

#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "app/EndpointConfiguration.h"
#include "app/MCPEndpointController.h"
#include "platform/EventLoop.h"
#include "platform/QueuedMainThread.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>


namespace orvanta::testing_support {

// A loopback port held by a listening socket for as long as it lives.
class HeldPort {
public:
    explicit HeldPort(int port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << "port " << port;
        EXPECT_EQ(::listen(fd_, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { ::close(fd_); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    [[nodiscard]] int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port that was free a moment ago.
inline int freePort() {
    return HeldPort().port();
}

// True when the port can be bound now (nobody listens on it).
inline bool isFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class EndpointControllerTest : public testing::Test {
protected:
    // Servers over the fixture provider. Explicit ports fall back to
    // `fallbackPort_`; `serverFallsBack_` false makes a taken port fail
    // outright, as a bind failure other than a taken port would. `onMake`
    // runs as each server is made.
    MCPEndpointController::ServerFactory serverFactory(std::function<void()> onMake = {}) {
        auto provider = provider_;
        auto executor = loop_.executor();
        return [this, provider, executor, onMake = std::move(onMake)](const std::shared_ptr<AppServiceClient>&,
                                                                      std::optional<int> port) {
            auto configuration = endpointConfiguration(port);
            configuration.fallbackPort = port && !serverFallsBack_ ? *port : fallbackPort_;
            configuration.stopGracePeriod = std::chrono::milliseconds(100);
            if (onMake) {
                onMake();
            }
            return MCPHTTPServer::make(executor, configuration,
                                       sessionServerFactory(MCPToolRegistry::make(provider), executor));
        };
    }

    std::shared_ptr<MCPEndpointController> makeController() {
        return std::make_shared<MCPEndpointController>(MCPEndpointController::Dependencies{
            .loop = loop_.executor(),
            .serverFactory = serverFactory(),
            .mainThread = mainThread_,
            .model = model_,
            .defaults = &platform::UserDefaults::standard,
            .fallbackPort = fallbackPort_,
        });
    }

    // Runs an operation on the loop while the test thread serves as the main thread.
    template <class T>
    T await(asio::awaitable<T> operation) {
        std::optional<T> result;
        // co_spawn's completion needs a default-constructible value.
        auto wrapped = [operation = std::move(operation)]() mutable -> asio::awaitable<std::optional<T>> {
            co_return co_await std::move(operation);
        };
        asio::co_spawn(loop_.executor(), std::move(wrapped), [this, &result](std::exception_ptr failure, std::optional<T> value) {
            EXPECT_FALSE(failure);
            mainThread_.post([&result, value = std::move(value)] { result = value; });
        });
        EXPECT_TRUE(mainThread_.runUntil([&] { return result.has_value(); }));
        return std::move(*result);
    }
    void await(asio::awaitable<void> operation) {
        bool done = false;
        asio::co_spawn(loop_.executor(), std::move(operation), [this, &done](std::exception_ptr failure) {
            EXPECT_FALSE(failure);
            mainThread_.post([&done] { done = true; });
        });
        EXPECT_TRUE(mainThread_.runUntil([&] { return done; }));
    }

    // The controller's binding, read on the loop.
    std::optional<MCPEndpointController::Binding> bindingOf(const std::shared_ptr<MCPEndpointController>& controller) {
        auto read = [controller]() -> asio::awaitable<std::optional<MCPEndpointController::Binding>> {
            co_return controller->binding();
        };
        return await(read());
    }

    [[nodiscard]] std::int64_t storedPort() const {
        return platform::UserDefaults::standard().integer(MCPHTTPServerConfiguration::portDefaultsKey);
    }
    [[nodiscard]] static std::string urlFor(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }

    void TearDown() override { loop_.stop(); }

    TemporaryFolder config_{"endpoint-controller"};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.path().string()};
    int configuredPort_ = freePort();
    ScopedEnvironment portVariable_{"ORVANTA_MCP_PORT", std::to_string(configuredPort_)};
    int fallbackPort_ = freePort();
    bool serverFallsBack_ = true;

    std::shared_ptr<FixtureAppProvider> provider_ =
        std::make_shared<FixtureAppProvider>(FixtureRules::load(ORVANTA_FIXTURES_DIR "/sample.json").value());
    platform::QueuedMainThread mainThread_;
    MCPServerStatusModel model_;
    platform::EventLoop loop_;
};

}  // namespace orvanta::testing_support
