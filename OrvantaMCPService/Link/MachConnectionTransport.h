#pragma once
// The companion side's connection to the server application's service: sends
// ServiceRequests and waits for their replies (60 seconds at most), answers
// the AppRequests the server sends back through an AppRequestHandling, and
// reports when the connection drops. Lives on the event loop.
//
// Connecting is lazy: making a transport never fails for a missing service;
// the first request fails instead, and onDrop is called. onDrop is called
// once per transport, when its connection ends for any reason, closing and
// releasing included (the owner ignores drops of transports it no longer
// uses). Releasing the transport cancels its connection.

#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <string>

#include "OrvantaMCPService/Link/AppRequestHandling.h"
#include "OrvantaMCPService/Link/ServicePeer.h"
#include "OrvantaMCPService/Link/ServiceTransport.h"

namespace orvanta {

class MachConnectionTransport final : public ServiceTransport {
public:
    struct Options {
        std::string serviceName;
        std::string requirement;
        std::shared_ptr<AppRequestHandling> handler;  // none: incoming requests are ignored, unanswered
        std::function<void()> onDrop;
        std::shared_ptr<platform::Clock> clock;  // the continuous clock when absent
    };

    // Fails with "Failed to set the peer code-signing requirement (status
    // <n>)" for a requirement this platform cannot enforce.
    [[nodiscard]] static Expected<std::shared_ptr<MachConnectionTransport>, ServiceRemoteError> make(
        asio::any_io_executor executor, Options options);

    explicit MachConnectionTransport(std::shared_ptr<CompanionSidePeer> peer) : peer_(std::move(peer)) {}
    ~MachConnectionTransport() override { peer_->cancel(); }
    MachConnectionTransport(const MachConnectionTransport&) = delete;
    MachConnectionTransport& operator=(const MachConnectionTransport&) = delete;

    asio::awaitable<Expected<ServiceResponse, ServiceClientError>> send(ServiceRequest request) override {
        return peer_->send(std::move(request));
    }
    void close(const std::string& reason) override {
        peer_->close(ServiceClientError::transport(ServiceRemoteError{reason}));
    }

    void resolve(RequestID id, ReplyOutcome<ServiceResponse> result) { pending().resolve(id, std::move(result)); }
    [[nodiscard]] PendingReplies<ServiceResponse>& pending() { return peer_->pending(); }

private:
    std::shared_ptr<CompanionSidePeer> peer_;
};

}  // namespace orvanta
