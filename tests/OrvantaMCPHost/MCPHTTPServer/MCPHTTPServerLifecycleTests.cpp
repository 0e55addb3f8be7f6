#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "EndpointHarness.h"
#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/LoopEvent.h"

namespace orvanta {
namespace {

using testing::Endpoint;
using testing::RawHTTPClient;

// A loopback port held by a listening socket of the test.
class HeldPort {
public:
    HeldPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("could not hold a port");
        }
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    [[nodiscard]] int port() const { return port_; }
    // Frees the port for the code under test.
    void release() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The endpoint's info lines, in order.
std::vector<std::string> serverInfoLines(const platform::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records()) {
        if (record.category == "MCPHTTPServer" && record.level == platform::LogLevel::info) {
            lines.push_back(record.message);
        }
    }
    return lines;
}

std::string fallbackLine(int port, int fallbackPort) {
    return "Port " + std::to_string(port) + " is already in use: trying port " + std::to_string(fallbackPort) +
           " instead.";
}

MCPHTTPServerConfiguration configuration(int port, int fallbackPort) {
    auto result = MCPHTTPServerConfiguration::forPort(port);
    result.fallbackPort = fallbackPort;
    return result;
}

// A server started on a free port, held by the caller alone, and that port.
std::pair<std::shared_ptr<MCPHTTPServer>, int> startedServer(platform::EventLoop& loop) {
    auto server = MCPHTTPServer::make(loop.executor(), Endpoint::localConfiguration(),
                                      testing::toolsSessionServerFactory(loop.executor()),
                                      std::make_shared<platform::ManualClock>());
    const auto started = testing::runOn(loop.executor(), server->start());
    if (!started) {
        throw std::runtime_error("the server did not start");
    }
    return {std::move(server), started->endpoint.port};
}

TEST(EndpointStart, AServerLetGoWithoutAStopGoesAndFreesItsPort) {
    platform::EventLoop loop;
    auto started = startedServer(loop);
    auto& server = started.first;
    const int port = started.second;
    EXPECT_TRUE(RawHTTPClient::canConnect(port));
    const std::weak_ptr<MCPHTTPServer> watched = server;
    asio::post(loop.executor(), asio::use_future([&] { server.reset(); })).get();
    // Nothing of its own holds it: not its sweep, not its listener (the
    // probing connection's handler lets go once that connection has closed).
    EXPECT_TRUE(testing::eventually([&] { return watched.expired(); }));
    EXPECT_TRUE(testing::eventually([&] { return !RawHTTPClient::canConnect(port); }));
}

// True when a listener (with SO_REUSEADDR, as the endpoint's) can take the
// loopback port now.
bool canListenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool listening = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                           ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(fd, 1) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return listening;
}

// Its connections' handlers do not hold it: an idle keep-alive connection
// and an open event stream close with it, before the loop runs anything else.
TEST(EndpointStart, AServerLetGoWithConnectionsOpenClosesThemAndItsPortAtOnce) {
    platform::EventLoop loop;
    auto started = startedServer(loop);
    auto& server = started.first;
    const int port = started.second;
    RawHTTPClient idle(port);
    const auto initialized =
        idle.exchange(testing::requestText("POST", "/mcp", testing::mcpHeaders(port), testing::initializeBody()));
    ASSERT_EQ(initialized.head.status, 200);
    const auto sessionID = initialized.head.header("MCP-Session-Id");
    ASSERT_TRUE(sessionID);
    RawHTTPClient stream(port);
    stream.send(testing::requestText("GET", "/mcp", testing::mcpHeaders(port, sessionID)));
    ASSERT_EQ(stream.readHead().status, 200);
    ASSERT_TRUE(stream.readChunk());  // priming: the stream is open

    const std::weak_ptr<MCPHTTPServer> watched = server;
    bool goneAtOnce = false;
    bool portFreeAtOnce = false;
    asio::post(loop.executor(), asio::use_future([&] {
                   server.reset();
                   goneAtOnce = watched.expired();
                   portFreeAtOnce = canListenOn(port);
               }))
        .get();

    EXPECT_TRUE(goneAtOnce);
    EXPECT_TRUE(portFreeAtOnce);
    EXPECT_EQ(idle.readToEnd(), "");
    EXPECT_NO_THROW((void)stream.readToEnd());  // closed, not left waiting for its read time-out
}

TEST(EndpointStart, BindsTheConfiguredPortWhenItIsFree) {
    HeldPort free;
    free.release();
    Endpoint endpoint({}, configuration(free.port(), free.port()));
    platform::LogCapture log;

    const auto outcome = endpoint.start();

    ASSERT_TRUE(outcome) << outcome.error().errorDescription();
    EXPECT_EQ(serverInfoLines(log), std::vector<std::string>{}) << "no fallback to tell of";
    EXPECT_EQ(*outcome, (MCPHTTPStartOutcome{MCPHTTPEndpoint{"127.0.0.1", free.port(), "/mcp"}, false}));
    EXPECT_TRUE(RawHTTPClient::canConnect(free.port()));
}

TEST(EndpointStart, FallsBackOnceWhenTheConfiguredPortIsInUse) {
    HeldPort taken;
    HeldPort fallback;
    fallback.release();
    Endpoint endpoint({}, configuration(taken.port(), fallback.port()));
    platform::LogCapture log;

    const auto outcome = endpoint.start();

    ASSERT_TRUE(outcome) << outcome.error().errorDescription();
    EXPECT_EQ(*outcome, (MCPHTTPStartOutcome{MCPHTTPEndpoint{"127.0.0.1", fallback.port(), "/mcp"}, true}));
    EXPECT_EQ(serverInfoLines(log), std::vector<std::string>{fallbackLine(taken.port(), fallback.port())});
    EXPECT_EQ(endpoint.run(endpoint.server().configuration()).port, fallback.port());
    // The endpoint answers on the fallback port, with the Host checks of that port.
    RawHTTPClient client(fallback.port());
    const auto response = client.exchange(endpoint.post(testing::initializeBody()));
    EXPECT_EQ(response.head.status, 200);
}

TEST(EndpointStart, ReportsThePortThatWasInUseLast) {
    struct Case {
        const char* name;
        bool fallbackIsConfiguredPort;
    };
    for (const Case c : {Case{"fallback equals the configured port", true}, Case{"both ports in use", false}}) {
        SCOPED_TRACE(c.name);
        HeldPort taken;
        HeldPort otherTaken;
        const int fallback = c.fallbackIsConfiguredPort ? taken.port() : otherTaken.port();
        Endpoint endpoint({}, configuration(taken.port(), fallback));
        platform::LogCapture log;

        const auto outcome = endpoint.start();

        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), MCPHTTPServerError::portUnavailable(fallback));
        // The first failure is told of only when a second attempt follows.
        EXPECT_EQ(serverInfoLines(log), c.fallbackIsConfiguredPort
                                            ? std::vector<std::string>{}
                                            : std::vector<std::string>{fallbackLine(taken.port(), fallback)});
        EXPECT_EQ(endpoint.run(endpoint.server().configuration()).port, fallback);
    }
}

TEST(EndpointStart, RefusesAPortNoListenerCanBind) {
    Endpoint endpoint({}, configuration(70000, 70000));
    const auto outcome = endpoint.start();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(std::holds_alternative<MCPHTTPServerError::BindFailed>(outcome.error().value));
}

TEST(EndpointStart, ASecondStartLeavesTheRunningListenerAlone) {
    Endpoint endpoint;
    ASSERT_TRUE(endpoint.start());

    const auto second = endpoint.run(endpoint.server().start());

    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), MCPHTTPServerError::alreadyRunning());
    EXPECT_EQ(second.error().errorDescription(), "The MCP HTTP server is already running.");
    RawHTTPClient client(endpoint.port());
    EXPECT_EQ(client.exchange(endpoint.post(testing::initializeBody())).head.status, 200);
}

TEST(EndpointStop, OnAServerThatNeverStartedChangesNothing) {
    Endpoint endpoint;
    endpoint.stop();
    EXPECT_TRUE(endpoint.sessionIDs().empty());
    EXPECT_TRUE(endpoint.start());
}

TEST(EndpointStop, EndsEverySessionAndItsStreamsThenClosesTheListener) {
    Endpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    RawHTTPClient first(endpoint.port());
    RawHTTPClient second(endpoint.port());
    const std::string one = endpoint.openSession(first);
    const std::string two = endpoint.openSession(second);
    ASSERT_EQ(endpoint.sessionIDs().size(), 2U);
    RawHTTPClient stream(endpoint.port());
    stream.send(testing::requestText("GET", "/mcp", endpoint.headers(one)));
    ASSERT_EQ(stream.readHead().status, 200);
    ASSERT_TRUE(stream.readChunk());  // priming

    endpoint.stop();

    // The transport finished the stream before the event loop closed the
    // connection: the body ends with its last chunk, not just with the socket.
    EXPECT_EQ(stream.readChunk(), std::nullopt);
    EXPECT_TRUE(endpoint.sessionIDs().empty());
    EXPECT_FALSE(RawHTTPClient::canConnect(endpoint.port()));
    EXPECT_EQ(first.readToEnd(), "");
}

// Stopping lets answers under way finish, but a client that stopped reading
// would hold its answer's task in a write for ever: the stop waits for it only
// for the grace period, then closes the connection under it.
TEST(EndpointStop, AClientThatStoppedReadingHoldsTheStopOnlyForTheGracePeriod) {
    auto settings = Endpoint::localConfiguration();
    settings.stopGracePeriod = std::chrono::milliseconds(20);
    Endpoint endpoint({}, settings);
    ASSERT_TRUE(endpoint.start());
    RawHTTPClient client(endpoint.port(), /*receiveBufferBytes=*/4096);
    const std::string session = endpoint.openSession(client);
    // The id comes back in the answer's event: far more than the client's
    // and the server's socket buffers hold together.
    const std::string id(3 * 1024 * 1024, 'x');
    client.send(endpoint.post(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "ping"}}.dump(), session));
    ASSERT_EQ(client.readHead().status, 200);
    ASSERT_TRUE(client.readChunk());  // priming
    // The size line of the answer's event: its task is now in the write.
    ASSERT_GT(std::stoul(client.readLine(), nullptr, 16), id.size());

    endpoint.stop();  // fails the test instead of returning when held

    EXPECT_FALSE(RawHTTPClient::canConnect(endpoint.port()));
    EXPECT_LT(client.readToEnd().size(), id.size()) << "the answer was written to the end";
}

// Holds every session opening after the first `passing` ones inside the
// server factory until released.
class FactoryGate {
public:
    explicit FactoryGate(int passing = 0) : passing_(passing) {}

    // Holds openings in front of the endpoint's usual factory, on its loop.
    SessionServerFactory factory() {
        return [this](std::string sessionID)
                   -> asio::awaitable<Expected<std::unique_ptr<platform::mcp::Server>, std::string>> {
            const auto executor = co_await asio::this_coro::executor;
            auto released = std::make_shared<platform::LoopEvent>(executor);
            bool wait = false;
            {
                const std::lock_guard lock(mutex_);
                ++entered_;
                if (!open_ && entered_ > passing_) {
                    released_ = released;
                    loop_ = executor;
                    wait = true;
                }
            }
            if (wait) {
                (void)co_await released->wait();
            }
            const auto inner = testing::toolsSessionServerFactory(executor);
            co_return co_await inner(std::move(sessionID));
        };
    }
    [[nodiscard]] int entered() {
        const std::lock_guard lock(mutex_);
        return entered_;
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        if (auto released = std::move(released_)) {
            asio::post(loop_, [released] { released->set(); });
        }
    }

private:
    std::mutex mutex_;
    const int passing_;
    bool open_ = false;
    int entered_ = 0;
    std::shared_ptr<platform::LoopEvent> released_;
    asio::any_io_executor loop_;  // where `released_` lives
};

// A session whose opening is under way when the stop begins must not
// survive the stop: it would outlive the event loop that carries its streams.
// Meeting a stop is expected, so the refusal is no error in the log.
TEST(EndpointStop, ASessionOpeningDuringTheStopIsEnded) {
    platform::LogCapture log;
    FactoryGate gate;
    auto endpoint = std::make_unique<Endpoint>(gate.factory());
    ASSERT_TRUE(endpoint->start());
    RawHTTPClient client(endpoint->port());
    client.send(endpoint->post(testing::initializeBody()));
    ASSERT_TRUE(testing::eventually([&] { return gate.entered() == 1; }));

    auto stopping = asio::co_spawn(endpoint->executor(), endpoint->server().stop(), asio::use_future);
    ASSERT_TRUE(testing::eventually([&] { return !RawHTTPClient::canConnect(endpoint->port()); }));
    gate.open();

    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    stopping.get();
    EXPECT_TRUE(endpoint->sessionIDs().empty());
    const auto records = log.records();
    EXPECT_EQ(std::ranges::count_if(records,
                                    [](const platform::LogRecord& record) {
                                        return record.level == platform::LogLevel::error;
                                    }),
              0);
    EXPECT_EQ(std::ranges::count(records,
                                 platform::LogRecord{platform::LogLevel::debug, std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                                     "MCPHTTPServer",
                                                     "Not opening an MCP session: the endpoint is stopping"}),
              1);
    endpoint.reset();
}

// A stop that overlaps a running one must not return before that one has
// released everything: the caller would take the endpoint for stopped while
// its listener, sessions or request tasks are still there.
TEST(EndpointStop, OverlappingStopsBothReturnOnlyWhenEverythingIsReleased) {
    FactoryGate gate(1);
    auto endpoint = std::make_unique<Endpoint>(gate.factory());
    ASSERT_TRUE(endpoint->start());
    RawHTTPClient opener(endpoint->port());
    const std::string session = endpoint->openSession(opener);
    RawHTTPClient blocked(endpoint->port());
    blocked.send(endpoint->post(testing::initializeBody()));
    ASSERT_TRUE(testing::eventually([&] { return gate.entered() == 2; }));

    // The first stop ends the session and closes the listener, then waits for
    // the request held in the factory.
    auto first = asio::co_spawn(endpoint->executor(), endpoint->server().stop(), asio::use_future);
    ASSERT_TRUE(testing::eventually([&] { return !RawHTTPClient::canConnect(endpoint->port()); }));

    // The second stop runs on the loop too; the query queued behind it has
    // run by the time the stop could have returned at once.
    std::atomic<bool> secondReturned = false;
    std::atomic<bool> listeningWhenSecondReturned = true;
    const int port = endpoint->port();
    asio::co_spawn(endpoint->executor(), endpoint->server().stop(), [&, port](const std::exception_ptr&) {
        listeningWhenSecondReturned = RawHTTPClient::canConnect(port);
        secondReturned = true;
    });
    EXPECT_TRUE(endpoint->sessionIDs().empty());
    EXPECT_TRUE(endpoint->sessionIDs().empty());
    EXPECT_FALSE(secondReturned) << "the second stop returned while the first still drains";

    gate.open();
    ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    first.get();
    ASSERT_TRUE(testing::eventually([&] { return secondReturned.load(); }));
    EXPECT_FALSE(listeningWhenSecondReturned);
    EXPECT_TRUE(endpoint->sessionIDs().empty());
    // The request held during the stop was never answered with a session.
    EXPECT_EQ(blocked.readToEnd().find("MCP-Session-Id"), std::string::npos);
    endpoint.reset();
}

}  // namespace
}  // namespace orvanta
