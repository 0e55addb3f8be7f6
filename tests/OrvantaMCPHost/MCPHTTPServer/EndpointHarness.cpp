/*
 * Test support for the MCP HTTP endpoint. An Endpoint owns an event loop, a clock and an
 * MCPHTTPServer; it starts the server on a free local port, records that port, and builds requests
 * aimed at it. By default its sessions serve the tool registry over a companion whose every
 * request fails as unavailable, so tools can be listed without a companion. Free helpers build
 * JSON-RPC bodies and read the data line of a server-sent event, and eventually() spins until a
 * condition holds or 20 seconds pass.
 */
#include "EndpointHarness.h"

#include <thread>

#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta::testing {

// The condition is checked before the deadline, so one that already holds returns true at once.
// The loop yields rather than sleeps, so it reacts quickly but keeps a core busy while it waits.
bool eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

namespace {

// The endpoint's tests need the tools listed, not answered.
class UnreachableCompanion final : public AppListProviding,
                                   public WorkflowListProviding,
                                   public BuildRunListProviding,
                                   public BuildRunDetailsProviding,
                                   public ConnectionStatusProviding {
public:
    asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() override { co_return failure(); }
    asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(std::optional<std::string>) override {
        co_return failure();
    }
    asio::awaitable<Expected<ServiceBuildRunList, ServiceClientError>> runs(std::optional<std::string>,
                                                                            std::optional<std::string>,
                                                                            ServiceBuildRunDateRange) override {
        co_return failure();
    }
    asio::awaitable<Expected<ServiceBuildRunDetails, ServiceClientError>> runDetails(std::string, std::string,
                                                                                     std::string) override {
        co_return failure();
    }
    asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool) override {
        co_return failure();
    }

private:
    // Every providing method ends with this same appUnavailable service error, so any tool call
    // fails the same way.
    static Unexpected<ServiceClientError> failure() {
        return unexpected(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running")));
    }
};

}  // namespace

// The registry owns the unreachable companion through a shared pointer, and each session the
// factory creates uses this registry.
SessionServerFactory toolsSessionServerFactory(const asio::any_io_executor& executor) {
    return sessionServerFactory(MCPToolRegistry::make(std::make_shared<UnreachableCompanion>()), executor);
}

// A null factory means the default tools factory, built on this endpoint's own loop executor.
Endpoint::Endpoint(SessionServerFactory factory, MCPHTTPServerConfiguration configuration) {
    if (!factory) {
        factory = toolsSessionServerFactory(loop_.executor());
    }
    server_ = MCPHTTPServer::make(loop_.executor(), std::move(configuration), std::move(factory), clock_);
}

// Serves the given providers through the tool registry, on the local configuration.
Endpoint::Endpoint(std::shared_ptr<AppRequestProviders> providers) {
    server_ = MCPHTTPServer::make(loop_.executor(), localConfiguration(),
                                  sessionServerFactory(MCPToolRegistry::make(std::move(providers)), loop_.executor()),
                                  clock_);
}

// The server is stopped only if start succeeded. Then the loop is stopped, and the server is
// released last.
Endpoint::~Endpoint() {
    if (started_) {
        stop();
    }
    loop_.stop();
    server_.reset();
}

// Port 0 for both the main and the fallback port lets the operating system pick a free port;
// start() then records the actual one.
MCPHTTPServerConfiguration Endpoint::localConfiguration() {
    auto configuration = MCPHTTPServerConfiguration::forPort(0);
    configuration.fallbackPort = 0;
    return configuration;
}

// The port and the started flag are recorded only on success, so a failed start leaves port_ as it
// was and the destructor won't call stop().
Expected<MCPHTTPStartOutcome, MCPHTTPServerError> Endpoint::start() {
    auto outcome = run(server_->start());
    if (outcome) {
        port_ = outcome->endpoint.port;
        started_ = true;
    }
    return outcome;
}

// Clearing started_ keeps the destructor from stopping the server a second time.
void Endpoint::stop() {
    run(server_->stop());
    started_ = false;
}

std::vector<std::string> Endpoint::sessionIDs() { return run(server_->sessionIDs()); }

// Headers always target the recorded port, so start() must have succeeded before requests are
// built.
Headers Endpoint::headers(std::optional<std::string> sessionID) const { return mcpHeaders(port_, sessionID); }

std::string Endpoint::post(const std::string& body, std::optional<std::string> sessionID,
                           const std::string& target) const {
    return requestText("POST", target, headers(std::move(sessionID)), body);
}

// Only a 200 answer carrying an MCP-Session-Id header counts as a session; anything else throws
// with the status.
std::string Endpoint::openSession(RawHTTPClient& client) {
    client.send(post(initializeBody()));
    const auto head = client.readHead();
    if (head.status != 200 || !head.header("MCP-Session-Id")) {
        throw std::runtime_error("initialize was refused with " + std::to_string(head.status));
    }
    (void)client.readBody(head);
    return *head.header("MCP-Session-Id");
}

// The protocol version is passed in, so tests can offer versions the server may refuse.
std::string initializeBody(int id, const std::string& protocolVersion) {
    return requestBody(id, "initialize",
                       {{"protocolVersion", protocolVersion},
                        {"capabilities", nlohmann::json::object()},
                        {"clientInfo", {{"name", "endpoint-tests"}, {"version", "1"}}}});
}

std::string requestBody(int id, const std::string& method, const nlohmann::json& params) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}

// Wraps one message as a one-element JSON array.
std::string batchOf(const std::string& message) { return "[" + message + "]"; }

// Reads the first "data: " line of an event chunk. For "event: message\ndata: {\"a\":1}\n" it
// parses {"a":1}. A chunk without that line or its ending newline gives null. Invalid JSON does
// not throw but gives nlohmann's discarded value.
nlohmann::json eventData(const std::string& chunk) {
    const auto start = chunk.find("data: ");
    const auto end = chunk.find('\n', start);
    if (start == std::string::npos || end == std::string::npos) {
        return nullptr;
    }
    return nlohmann::json::parse(chunk.substr(start + 6, end - start - 6), nullptr, false);
}

}  // namespace orvanta::testing
