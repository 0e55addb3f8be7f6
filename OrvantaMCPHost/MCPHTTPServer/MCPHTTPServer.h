#pragma once
// The MCP endpoint: binds, routes each request to its session (or opens one
// for initialize, or refuses it), keeps the session table and its sweep, and
// runs the stop. It lives on the event loop (platform/EventLoop.h): its
// operations are awaited there and its state needs no lock; the state is
// checked again after every await, since other requests run meanwhile.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPBinding.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerError.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPStartOutcome.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionTable.h"
#include "platform/Clock.h"
#include "platform/Expected.h"
#include "platform/TurnQueue.h"
#include "platform/http/HTTPServerSettings.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta {

class MCPHTTPServer : public std::enable_shared_from_this<MCPHTTPServer> {
public:
    // `loop` is the event loop's executor: the listener, its connections
    // (each answering its requests in turn) and the sessions run there. The clock drives the sweep
    // and the connections' read deadlines, which `http` sets with the codec's limits.
    [[nodiscard]] static std::shared_ptr<MCPHTTPServer> make(
        asio::any_io_executor loop, MCPHTTPServerConfiguration configuration, SessionServerFactory serverFactory,
        std::shared_ptr<platform::Clock> clock = platform::continuousClock(),
        platform::http::HTTPServerSettings http = {});

    // One let go without a stop closes its listener and every connection at
    // once, as its stop does, so that its port is free again; its sessions
    // end without their goodbyes.
    ~MCPHTTPServer();
    MCPHTTPServer(const MCPHTTPServer&) = delete;
    MCPHTTPServer& operator=(const MCPHTTPServer&) = delete;

    // Binds the configured port, or the fallback port once when the
    // configured one is in use. A started server must be stopped.
    asio::awaitable<Expected<MCPHTTPStartOutcome, MCPHTTPServerError>> start();
    // Ends the sweep and every session, closes the listener, lets the
    // answers under way finish for at most the configured grace period and
    // closes every connection; the loop goes on. Never fails; returns when
    // everything is released. A stop that overlaps a running one returns
    // when that one has ended.
    asio::awaitable<void> stop();
    // Routes one request: to its session, to a new session for initialize,
    // or to a refusal. Never fails.
    asio::awaitable<platform::mcp::TransportAnswer> handle(platform::mcp::TransportRequest request);

    // The configuration as it is now (start() may have moved the port).
    asio::awaitable<MCPHTTPServerConfiguration> configuration();
    // The ids of the open sessions, in order.
    asio::awaitable<std::vector<std::string>> sessionIDs();

private:
    MCPHTTPServer(asio::any_io_executor loop, MCPHTTPServerConfiguration configuration,
                  SessionServerFactory serverFactory, std::shared_ptr<platform::Clock> clock,
                  platform::http::HTTPServerSettings http);

    [[nodiscard]] Expected<MCPHTTPEndpoint, MCPHTTPServerError> bindChannel();
    [[nodiscard]] platform::mcp::TransportAnswer handleSessionRequest(platform::mcp::TransportRequest request,
                                                                      const std::string& sessionID);
    asio::awaitable<platform::mcp::TransportAnswer> openSession(platform::mcp::TransportRequest request);
    void closeSession(const std::string& sessionID);
    // The sweep, until `signal` is no longer the server's expirySignal_.
    static asio::awaitable<void> runSessionExpiry(std::weak_ptr<MCPHTTPServer> server,
                                                  std::shared_ptr<asio::cancellation_signal> signal);
    // Wakes a sleeping sweep and lets it end.
    void endSessionExpiry();
    asio::awaitable<void> endSessions(std::vector<SessionTable::Session> sessions);
    [[nodiscard]] platform::mcp::ValidationPipeline validationPipeline() const;
    [[nodiscard]] bool isStopping() const { return stopTurns_.isBusy(); }
    // A session whose server could not be made or started: logged as an error.
    [[nodiscard]] platform::mcp::TransportAnswer refuseSession(const std::string& reason) const;

    const asio::any_io_executor loop_;
    const std::shared_ptr<platform::Clock> clock_;
    MCPHTTPServerConfiguration configuration_;
    const SessionServerFactory serverFactory_;
    const platform::http::HTTPServerSettings http_;

    std::unique_ptr<MCPHTTPBinding> binding_;
    std::optional<int> boundPort_;
    SessionTable sessions_;
    std::shared_ptr<asio::cancellation_signal> expirySignal_;  // present while the sweep runs
    bool expirySleeping_ = false;
    std::uint64_t stopCount_ = 0;  // a session opening abandons itself when a stop began meanwhile
    // Stops take turns: one that overlaps a running stop returns once that
    // has ended. A stop is running while the queue is busy.
    platform::TurnQueue stopTurns_;
};

}  // namespace orvanta
