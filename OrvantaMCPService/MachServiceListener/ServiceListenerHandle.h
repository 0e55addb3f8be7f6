#pragma once
// What ServiceHost::listen hands back: the running listener, its count of
// live peer connections (with a replaying stream of counts), the table of
// registered companion connections and the AppServiceClient over that table.
// Releasing the handle stops the listener (on the event loop) and forgets the
// registered companions; connections accepted before keep being answered but
// are no longer counted or recorded.

#include <filesystem>
#include <memory>
#include <string>

#include "OrvantaMCPService/Link/AppServiceClient.h"
#include "OrvantaMCPService/Link/ConnectedAppPeers.h"
#include "OrvantaMCPService/Link/EventBroadcaster.h"
#include "platform/service/ServiceListener.h"

namespace orvanta {

class ServiceListenerHandle {
public:
    ServiceListenerHandle(std::shared_ptr<platform::ServiceListener> listener, std::shared_ptr<ConnectedAppPeers> peers,
                          std::shared_ptr<AppServiceClient> appClient)
        : listener_(std::move(listener)), peers_(std::move(peers)), appClient_(std::move(appClient)) {}
    // Forgets the registered companions too: their connections' handlers can
    // reach this table through the application, and a record kept here would
    // close that loop, so a connection open at exit would never be freed.
    ~ServiceListenerHandle() {
        listener_->cancel();
        peers_->removeAll();
    }
    ServiceListenerHandle(const ServiceListenerHandle&) = delete;
    ServiceListenerHandle& operator=(const ServiceListenerHandle&) = delete;

    // Every later count; once a connection was accepted or ended, the
    // current count first.
    [[nodiscard]] EventStream<int> connectionCounts() { return counts_.subscribe(); }
    [[nodiscard]] int activeConnections() const { return activeConnections_; }

    [[nodiscard]] const std::shared_ptr<AppServiceClient>& appClient() const { return appClient_; }
    [[nodiscard]] const std::shared_ptr<ConnectedAppPeers>& peers() const { return peers_; }
    [[nodiscard]] const std::filesystem::path& socketPath() const { return listener_->path(); }

    // Counting, as the listener's connections are accepted and end.
    void connectionAccepted() { counts_.broadcast(++activeConnections_); }
    void connectionEnded(const std::string& peerID) {
        peers_->remove(peerID);
        activeConnections_ = activeConnections_ > 0 ? activeConnections_ - 1 : 0;
        counts_.broadcast(activeConnections_);
    }

private:
    std::shared_ptr<platform::ServiceListener> listener_;
    int activeConnections_ = 0;
    EventBroadcaster<int> counts_{true};
    std::shared_ptr<ConnectedAppPeers> peers_;
    std::shared_ptr<AppServiceClient> appClient_;
};

}  // namespace orvanta
