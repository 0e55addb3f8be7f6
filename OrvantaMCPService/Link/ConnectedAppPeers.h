#pragma once
// The companion connections that sent registerApp, in order of registration,
// newest last: the newest one still connected is where requests to the
// companion application go. Lives on the event loop with the listener that
// writes it and the AppServiceClient that reads it.

#include <memory>
#include <string>
#include <vector>

#include "OrvantaMCPService/Link/ServicePeer.h"

namespace orvanta {

class ConnectedAppPeers {
public:
    struct Peer {
        std::string id;  // the identifier the listener gave the connection
        std::shared_ptr<ServerSidePeer> connection;  // the peer of the connection to answer on
    };

    // Moves or adds the peer to the end.
    void registerPeer(const std::string& id, std::shared_ptr<ServerSidePeer> connection) {
        remove(id);
        peers_.push_back({id, std::move(connection)});
    }

    void remove(const std::string& id) {
        std::erase_if(peers_, [&](const Peer& peer) { return peer.id == id; });
    }

    void removeAll() { peers_.clear(); }

    [[nodiscard]] std::shared_ptr<ServerSidePeer> latestConnection() const {
        return peers_.empty() ? nullptr : peers_.back().connection;
    }

    [[nodiscard]] const std::vector<Peer>& peers() const { return peers_; }

private:
    std::vector<Peer> peers_;
};

}  // namespace orvanta
