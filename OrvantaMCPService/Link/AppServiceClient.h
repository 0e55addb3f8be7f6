#pragma once
// The server application's client for requests to the companion
// application, and the one provider of the five tools. Each request goes to
// the newest registered companion connection, whose peer waits at most 60
// seconds for its reply.
//
// Lives on the event loop: every member is called there. Made by the
// service listener over the peer table it shares (ServiceHost.h).

#include <asio/awaitable.hpp>

#include <cstddef>
#include <memory>

#include "OrvantaMCPService/Link/AppRequestProviders.h"
#include "OrvantaMCPService/Link/ConnectedAppPeers.h"

namespace orvanta {

class AppServiceClient final : public AppRequestProviders {
public:
    explicit AppServiceClient(std::shared_ptr<const ConnectedAppPeers> peers) : peers_(std::move(peers)) {}

    // A companion connection is registered.
    [[nodiscard]] bool isConnected() const { return peers_->latestConnection() != nullptr; }

    // The companion's reply as received. Fails with appUnavailable("Orvanta
    // isn't running") when no companion is registered (nothing is sent).
    [[nodiscard]] asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest request) override;

    // Hands a reply (or the connection's failure) to the request waiting
    // under `id`; without one the reply is dropped.
    void resolve(RequestID id, ReplyOutcome<AppResponse> result);

    // Requests waiting for their replies: the pending entries of the
    // registered connections' peers.
    [[nodiscard]] std::size_t pendingCount() const;

private:
    std::shared_ptr<const ConnectedAppPeers> peers_;
};

}  // namespace orvanta
