/*
 * Runs the endpoint's life on the event loop. start, rebind and stop each take a turn from turns_
 * before they touch the server. bind makes a server through the factory, keeps it and its binding
 * on success, and sets the URL in the status model on the main thread. rebind stops the old
 * server, then stores or forgets the requested port, and on failure goes back to the fallback
 * port.
 */
#include "app/MCPEndpointController.h"

#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/BlockingCall.h"
#include "platform/BuildInfo.h"

namespace orvanta {

const platform::Logger& MCPEndpointController::logger() {
    // Built once, on first use.
    static const platform::Logger instance(std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                           "MCPEndpointController");
    return instance;
}

MCPEndpointController::MCPEndpointController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), turns_(dependencies_.loop) {}

std::string MCPEndpointController::text(const BindFailure& failure) {
    if (const auto* error = std::get_if<MCPHTTPServerError>(&failure)) {
        return error->errorDescription();
    }
    return "The MCP endpoint has no app connection.";
}

asio::awaitable<void> MCPEndpointController::start(std::shared_ptr<AppServiceClient> appClient) {
    const auto turn = co_await turns_.take();
    // A start that waited behind stop does nothing.
    if (quitting_) {
        co_return;
    }
    appClient_ = std::move(appClient);
    const auto bound = co_await bind(std::nullopt);
    if (!bound) {
        co_await showFailure(text(bound.error()));
    }
}

asio::awaitable<Expected<MCPEndpointController::Binding, ServiceError>> MCPEndpointController::rebind(
    std::int64_t port) {
    // Checked before taking a turn, so a bad port neither waits nor stops the running server.
    if (!ServiceConstants::isValidPort(port)) {
        co_return unexpected(
            ServiceError::message("Port " + std::to_string(port) + " is outside the range a listener can bind."));
    }
    const auto turn = co_await turns_.take();
    if (quitting_) {
        co_return unexpected(ServiceError::message(std::string(notListeningMessage)));
    }
    // The old server goes first, so it has let go of its port before the new one binds.
    co_await stopServer();
    const int requested = static_cast<int>(port);
    const auto bound = co_await bind(requested);
    if (bound) {
        // A fallback means the requested port went unused, so it is forgotten: asking for 9000 and
        // getting 9000 stores 9000.
        co_await storePort(bound->didFallBack ? std::nullopt : std::optional<int>(requested));
        co_return *bound;
    }
    const std::string failure = text(bound.error());
    logger().error("Rebinding on %ld failed: %{public}@", port, failure);
    // The stored port is forgotten and the fallback port tried. The model shows the failure only
    // if that bind fails too, and the caller gets the first failure either way.
    co_await storePort(std::nullopt);
    if (const auto fallback = co_await bind(dependencies_.fallbackPort); !fallback) {
        co_await showFailure(failure);
    }
    co_return unexpected(ServiceError::message(failure));
}

asio::awaitable<void> MCPEndpointController::stop() {
    // Set before waiting, so moves queued behind this stop see it.
    quitting_ = true;  // moves arriving from now on are refused at once
    const auto turn = co_await turns_.take();
    co_await stopServer();
}

asio::awaitable<Expected<MCPEndpointController::Binding, MCPEndpointController::BindFailure>>
MCPEndpointController::bind(std::optional<int> port) {
    if (!appClient_) {
        co_return unexpected(BindFailure(NoAppConnection{}));
    }
    auto server = dependencies_.serverFactory(*appClient_, port);
    const auto started = co_await server->start();
    // A server that failed to start is dropped; server_ and binding_ keep what they held.
    if (!started) {
        co_return unexpected(BindFailure(started.error()));
    }
    server_ = std::move(server);
    binding_ = Binding{.port = started->endpoint.port, .didFallBack = started->didFallBack};
    const std::string url = started->endpoint.urlString();
    auto& model = dependencies_.model;
    // Named first: g++ 12 destroys a temporary lambda inside co_await twice.
    std::function<void()> show = [&model, url] {
        model.setEndpoint(url);
        model.setEndpointFailure(std::nullopt);
    };
    co_await platform::onMainThread(dependencies_.mainThread, std::move(show));
    co_return *binding_;
}

asio::awaitable<void> MCPEndpointController::stopServer() {
    // Cleared first, so binding() reads none while the server stops; server_ is emptied before the
    // await for the same reason.
    binding_.reset();
    if (auto server = std::move(server_)) {
        co_await server->stop();
    }
}

asio::awaitable<void> MCPEndpointController::storePort(std::optional<int> port) {
    // The write ends in an fsync: on a thread of its own, so the loop goes on
    // serving; the move answers only once it is done.
    auto write = [defaults = dependencies_.defaults, port](std::stop_token) {
        auto stored = defaults();
        MCPHTTPServerConfiguration::storePort(port, stored);
        return true;
    };
    (void)co_await platform::runOnOwnThread(std::move(write));
}

asio::awaitable<void> MCPEndpointController::showFailure(std::string text) {
    auto& model = dependencies_.model;
    std::function<void()> show = [&model, text = std::move(text)] {
        model.setEndpoint(std::nullopt);
        model.setEndpointFailure(text);
    };
    co_await platform::onMainThread(dependencies_.mainThread, std::move(show));
}

}  // namespace orvanta
