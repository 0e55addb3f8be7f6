#pragma once
// The server application's client for requests to the companion
// application, and the one provider of the five tools. Each request goes to
// the newest registered companion connection, is known by its frame's
// message id, and waits at most 60 seconds for its reply.
//
// Lives on the event loop: every member is called there. Made by the
// service listener over the peer table it shares (ServiceHost.h).

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPService/AppRequestProviders.h"
#include "OrvantaMCPService/ConnectedAppPeers.h"
#include "OrvantaMCPService/RequestSender.h"
#include "platform/Clock.h"

namespace orvanta {

class AppServiceClient final : public AppRequestProviders {
public:
    // `clock` times the 60-second wait (the continuous clock in production).
    AppServiceClient(asio::any_io_executor executor, std::shared_ptr<const ConnectedAppPeers> peers,
                     std::shared_ptr<platform::Clock> clock);

    // A companion connection is registered.
    [[nodiscard]] bool isConnected() const;

    // The companion's reply as received. Fails with appUnavailable("Orvanta
    // isn't running") when no companion is registered (nothing is sent).
    [[nodiscard]] asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest request) override;

    // Hands a reply (or the connection's failure) to the request waiting
    // under `id`; without one the reply is dropped.
    void resolve(RequestID id, ReplyOutcome<AppResponse> result);

    // What the listener's connections hand back: replies, and their end.
    [[nodiscard]] RequestSender<AppResponse>::Route route() const { return requests_.route(); }

    // Requests waiting for their replies.
    [[nodiscard]] std::size_t pendingCount() const { return requests_.pendingCount(); }

private:
    std::shared_ptr<const ConnectedAppPeers> peers_;
    RequestSender<AppResponse> requests_;
};

}  // namespace orvanta
