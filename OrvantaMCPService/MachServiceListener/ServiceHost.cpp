/*
 * Runs the listening side of the local service. listen resolves the socket path, checks the peer
 * requirement, creates the listener with its limits and builds a handle sharing one peer table
 * with the app client. Each accepted connection is counted and gets a fresh peer id. It then gets
 * a ServerSidePeer that records a registration before dispatching it and uncounts the connection
 * when it ends. Accepted connections reach the handle only weakly.
 */
#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <functional>

#include "platform/InfoDictionary.h"
#include "platform/UUID.h"
#include "platform/service/PeerRequirement.h"
#include "platform/service/ServiceSocketPath.h"

namespace orvanta {
namespace {

// Answers one decoded request of a companion connection: ping, registerApp
// and serverInfo itself, everything else through the application's handler.
struct RequestDispatcher {
    std::shared_ptr<MCPServerRequestHandling> handler;

    asio::awaitable<Expected<ServiceResponse, ServiceError>> dispatch(ServiceRequest request) const {
        if (request.is<ServiceRequest::Ping>() || request.is<ServiceRequest::RegisterApp>()) {
            co_return ServiceResponse::ok();  // a registration was recorded when the message arrived
        }
        if (request.is<ServiceRequest::ServerInfo>()) {
            co_return ServiceResponse::serverInfo(platform::mainBundleString("CFBundleShortVersionString").value_or(""));
        }
        // The handler's failure is returned as is; the peer sends it back as the failure response.
        co_return co_await handler->handle(std::move(request));
    }
};

// What an accepted connection's peer holds of the listener: never the handle
// itself, so the handle's release stops the listener whatever connections
// remain.
struct Listening {
    std::shared_ptr<MCPServerRequestHandling> handler;
    std::weak_ptr<ServiceListenerHandle> handle;
    std::shared_ptr<platform::Clock> clock;
    asio::any_io_executor executor;
};

void accept(const Listening& listening, std::shared_ptr<platform::ServiceConnection> connection) {
    // After the handle's release the connection is still served, just not counted.
    if (auto handle = listening.handle.lock()) {
        handle->connectionAccepted();
    }
    // Fresh per connection; it keys both the registration and its removal when the connection
    // ends.
    const std::string peerID = platform::makeUUIDString();
    // Recorded before the request is dispatched, so the registration is in
    // force before the companion reads its ok.
    auto registerFirst = [handle = listening.handle, peerID](const ServiceRequest& request, ServerSidePeer& peer) {
        // Skipped once the handle is gone, since its table was emptied and no end callback could
        // remove the entry later.
        auto owner = handle.lock();
        if (owner && request.is<ServiceRequest::RegisterApp>()) {
            owner->peers()->registerPeer(peerID, peer.shared_from_this());
        }
    };
    auto ended = [listening, peerID](platform::ServiceConnectionError error) {
        // Only the invalid end uncounts the connection, removes its registration and tells the
        // handler; any other reason returns here.
        if (error != platform::ServiceConnectionError::invalid) {
            return;
        }
        if (auto handle = listening.handle.lock()) {
            handle->connectionEnded(peerID);
        }
        // Detached, so the end callback returns without waiting for the handler's coroutine.
        asio::co_spawn(listening.executor, [handler = listening.handler]() { return handler->peerDidDisconnect(); },
                       asio::detached);
    };
    (void)ServerSidePeer::start(std::move(connection), {.label = "app",
                                                        .clock = listening.clock,
                                                        .dispatch = std::bind_front(&RequestDispatcher::dispatch,
                                                                                    RequestDispatcher{listening.handler}),
                                                        .beforeDispatch = std::move(registerFirst),
                                                        .onEnd = std::move(ended)});
}

}  // namespace

Expected<std::shared_ptr<ServiceListenerHandle>, ServiceRemoteError> ServiceHost::listen(
    asio::any_io_executor executor, std::shared_ptr<MCPServerRequestHandling> handler, std::string_view requirement,
    ServiceHostOptions options) {
    std::filesystem::path path;
    // An explicit socket path wins; otherwise the per-user path for the service name, whose
    // failure returns before anything is created.
    if (options.socketPath) {
        path = *options.socketPath;
    } else {
        auto resolved = platform::serviceSocketPath(options.serviceName);
        if (!resolved) {
            return unexpected(ServiceRemoteError{resolved.error()});
        }
        path = std::move(*resolved);
    }
    if (auto checked = platform::checkPeerRequirement(requirement); !checked) {
        return unexpected(ServiceRemoteError{checked.error()});
    }
    auto listener = platform::ServiceListener::atPath(executor, path);
    listener->setConnectionLimits(options.connectionLimits);
    auto peers = std::make_shared<ConnectedAppPeers>();
    // The client and the handle share one peer table, so registrations made by accepted
    // connections are what the client sends through.
    auto handle = std::make_shared<ServiceListenerHandle>(listener, peers, std::make_shared<AppServiceClient>(peers));
    // The handle goes in only weakly, so connections never keep it and releasing it stops the
    // listener.
    Listening listening{std::move(handler), handle, options.clock ? options.clock : platform::continuousClock(), executor};
    listener->setConnectionHandler([listening](std::shared_ptr<platform::ServiceConnection> connection) {
        accept(listening, std::move(connection));
    });
    // Resuming starts accepting; on failure the handle is dropped here and its destructor cancels
    // the listener.
    if (auto started = listener->resume(); !started) {
        return unexpected(ServiceRemoteError{started.error()});
    }
    return handle;
}

}  // namespace orvanta
