#pragma once
// The actor behind one bind of the MCP endpoint: the listening socket and its
// event-loop thread, the table of MCP sessions and the sweep that ends idle
// ones. Every operation runs on a strand of its own; the actor is free while
// an operation awaits, so state is checked again after every await.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "OrvantaMCPHost/MCPHTTPServer/ExchangeTracker.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerError.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPStartOutcome.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "platform/Clock.h"
#include "platform/Expected.h"
#include "platform/http/EventLoopGroup.h"
#include "platform/http/HTTPListener.h"
#include "platform/mcp/Server.h"
#include "platform/mcp/SessionTransport.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta {

class MCPHTTPServer : public std::enable_shared_from_this<MCPHTTPServer> {
public:
    struct Session {
        std::shared_ptr<platform::mcp::Server> server;
        std::shared_ptr<platform::mcp::SessionTransport> transport;
        platform::Clock::TimePoint lastAccessed;
    };

    // `executor` is the general pool: the actor's strand, the session
    // transports and servers, and one task per request run on it. The clock
    // drives the session sweep.
    [[nodiscard]] static std::shared_ptr<MCPHTTPServer> make(
        asio::any_io_executor executor, MCPHTTPServerConfiguration configuration, SessionServerFactory serverFactory,
        std::shared_ptr<platform::Clock> clock = platform::continuousClock());

    MCPHTTPServer(const MCPHTTPServer&) = delete;
    MCPHTTPServer& operator=(const MCPHTTPServer&) = delete;

    // Binds the configured port, or the fallback port once when the
    // configured one is in use. A started server must be stopped.
    asio::awaitable<Expected<MCPHTTPStartOutcome, MCPHTTPServerError>> start();
    // Ends the sweep and every session, closes the listener, lets the
    // answers under way finish for at most the configured grace period and
    // shuts the event loop down. Never fails; returns when everything is
    // released. A stop that overlaps a running one returns when that one has
    // ended.
    asio::awaitable<void> stop();
    // Routes one request: to its session, to a new session for initialize,
    // or to a refusal. Never fails.
    asio::awaitable<platform::mcp::TransportAnswer> handle(platform::mcp::TransportRequest request);

    // The configuration as it is now (start() may have moved the port).
    asio::awaitable<MCPHTTPServerConfiguration> configuration();
    // The ids of the open sessions, in order.
    asio::awaitable<std::vector<std::string>> sessionIDs();

    // Where request tasks run.
    [[nodiscard]] const asio::any_io_executor& taskExecutor() const { return executor_; }

private:
    MCPHTTPServer(asio::any_io_executor executor, MCPHTTPServerConfiguration configuration,
                  SessionServerFactory serverFactory, std::shared_ptr<platform::Clock> clock);

    // Runs `operation` on the actor's strand; the caller resumes on its own executor.
    template <class Operation>
    auto onActor(Operation operation) -> asio::awaitable<typename std::invoke_result_t<Operation>::value_type>;

    // Everything below runs on the strand.
    asio::awaitable<Expected<MCPHTTPEndpoint, MCPHTTPServerError>> bindChannel();
    asio::awaitable<platform::mcp::TransportAnswer> route(platform::mcp::TransportRequest request);
    asio::awaitable<platform::mcp::TransportAnswer> handleSessionRequest(platform::mcp::TransportRequest request,
                                                                          std::string sessionID);
    asio::awaitable<platform::mcp::TransportAnswer> openSession(platform::mcp::TransportRequest request);
    asio::awaitable<void> closeSession(std::string sessionID);
    asio::awaitable<void> endSession(Session session);
    asio::awaitable<void> runSessionExpiry();
    [[nodiscard]] platform::mcp::ValidationPipeline validationPipeline() const;
    [[nodiscard]] platform::http::HTTPHandlerFactory makeHandlerFactory(std::shared_ptr<ExchangeTracker> exchanges);
    // A session whose server could not be made or started: logged as an error.
    [[nodiscard]] platform::mcp::TransportAnswer refuseSession(const std::string& reason) const;

    const asio::any_io_executor executor_;
    const asio::strand<asio::any_io_executor> strand_;
    const std::shared_ptr<platform::Clock> clock_;

    MCPHTTPServerConfiguration configuration_;
    const SessionServerFactory serverFactory_;
    std::unique_ptr<platform::http::EventLoopGroup> group_;
    std::shared_ptr<platform::http::HTTPListener> channel_;
    std::shared_ptr<ExchangeTracker> exchanges_;  // the request tasks of this bind
    std::optional<int> boundPort_;
    std::map<std::string, Session> sessions_;
    std::shared_ptr<asio::cancellation_signal> expirySignal_;  // present while the sweep runs
    bool expirySleeping_ = false;
    bool stopping_ = false;
    // Stops that arrived while another ran; woken (cancelled) when it ends.
    std::vector<std::shared_ptr<asio::steady_timer>> stopWaiters_;
    std::uint64_t stopCount_ = 0;  // a session opening abandons itself when a stop began meanwhile
};

}  // namespace orvanta
