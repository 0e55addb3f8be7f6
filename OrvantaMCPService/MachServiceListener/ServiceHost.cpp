#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "OrvantaMCPService/MachServiceListener/RequestDispatcher.h"
#include "OrvantaMCPService/ServiceReplying.h"
#include "platform/UUID.h"
#include "platform/service/ServiceSocketPath.h"

namespace orvanta {
namespace {

// What a peer connection's event handler holds: never the handle itself,
// so the handle's release stops the listener whatever connections remain.
struct PeerContext {
    std::shared_ptr<MCPServerRequestHandling> handler;
    std::weak_ptr<ServiceListenerHandle> handle;
    RequestSender<AppResponse>::Route replies;  // to the app client's waiting requests
    const platform::ServiceConnection* connection;
    std::string peerID;
    asio::any_io_executor executor;
};

void receive(const PeerContext& peer, platform::ServiceMessage message) {
    if (message.replyTo() != 0) {
        peer.replies.replyArrived(peer.connection, message);
        return;
    }
    auto registerFirst = [&peer](const ServiceRequest& request, const platform::ServiceMessage& carrier) {
        if (!request.is<ServiceRequest::RegisterApp>()) {
            return;
        }
        // Recorded before the request is dispatched, so the registration is in
        // force before the companion reads its ok.
        auto connection = carrier.remoteConnection();
        auto handle = peer.handle.lock();
        if (connection && handle) {
            handle->peers()->registerPeer(peer.peerID, std::move(connection));
        }
    };
    serve<ServiceRequest, ServiceResponse>(std::move(message), peer.executor, RequestDispatcher{peer.handler},
                                           registerFirst);
}

void connectionEnded(const PeerContext& peer, platform::ServiceConnectionError error) {
    peer.replies.connectionEnded(peer.connection, error);
    if (error != platform::ServiceConnectionError::invalid) {
        return;
    }
    if (auto handle = peer.handle.lock()) {
        handle->connectionEnded(peer.peerID);
    }
    auto handler = peer.handler;
    asio::co_spawn(peer.executor, [handler]() { return handler->peerDidDisconnect(); }, asio::detached);
}

void accept(const std::shared_ptr<MCPServerRequestHandling>& handler, const std::weak_ptr<ServiceListenerHandle>& weakHandle,
            const RequestSender<AppResponse>::Route& replies,
            const std::shared_ptr<platform::ServiceConnection>& connection, const asio::any_io_executor& executor) {
    if (auto handle = weakHandle.lock()) {
        handle->connectionAccepted();
    }
    PeerContext peer{handler, weakHandle, replies, connection.get(), platform::makeUUIDString(), executor};
    connection->setEventHandler([peer = std::move(peer)](platform::ServiceEvent event) {
        if (auto* message = std::get_if<platform::ServiceMessage>(&event)) {
            receive(peer, std::move(*message));
        } else {
            connectionEnded(peer, std::get<platform::ServiceConnectionError>(event));
        }
    });
    connection->resume();
}

ServiceRemoteError requirementFailure(int status) {
    return ServiceRemoteError{"Failed to set the peer code-signing requirement (status " + std::to_string(status) + ")"};
}

}  // namespace

Expected<std::shared_ptr<ServiceListenerHandle>, ServiceRemoteError> ServiceHost::listen(
    asio::any_io_executor executor, std::shared_ptr<MCPServerRequestHandling> handler, std::string_view requirement,
    ServiceHostOptions options) {
    std::filesystem::path path;
    if (options.socketPath) {
        path = *options.socketPath;
    } else {
        auto resolved = platform::serviceSocketPath(options.serviceName);
        if (!resolved) {
            return unexpected(ServiceRemoteError{resolved.error()});
        }
        path = std::move(*resolved);
    }
    auto listener = platform::ServiceListener::atPath(executor, path);
    if (const int status = listener->setPeerRequirement(requirement); status != 0) {
        listener->cancel();
        return unexpected(requirementFailure(status));
    }
    listener->setConnectionLimits(options.connectionLimits);
    auto peers = std::make_shared<ConnectedAppPeers>();
    auto clock = options.clock ? options.clock : platform::continuousClock();
    auto appClient = std::make_shared<AppServiceClient>(executor, peers, std::move(clock));
    auto replies = appClient->route();
    auto handle = std::make_shared<ServiceListenerHandle>(listener, std::move(peers), std::move(appClient));
    std::weak_ptr<ServiceListenerHandle> weakHandle = handle;
    listener->setConnectionHandler([handler = std::move(handler), weakHandle, replies, executor](
                                       std::shared_ptr<platform::ServiceConnection> connection) {
        accept(handler, weakHandle, replies, connection, executor);
    });
    if (auto started = listener->resume(); !started) {
        return unexpected(ServiceRemoteError{started.error()});
    }
    return handle;
}

}  // namespace orvanta
