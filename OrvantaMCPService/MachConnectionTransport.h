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
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "OrvantaMCPService/AppRequestHandling.h"
#include "OrvantaMCPService/RequestSender.h"
#include "OrvantaMCPService/ServiceTransport.h"
#include "platform/Clock.h"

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

    ~MachConnectionTransport() override;
    MachConnectionTransport(const MachConnectionTransport&) = delete;
    MachConnectionTransport& operator=(const MachConnectionTransport&) = delete;

    asio::awaitable<Expected<ServiceResponse, ServiceClientError>> send(ServiceRequest request) override;
    void close(const std::string& reason) override;

    void resolve(RequestID id, ReplyOutcome<ServiceResponse> result) { requests_.resolve(id, std::move(result)); }
    [[nodiscard]] std::size_t pendingCount() const { return requests_.pendingCount(); }

private:
    MachConnectionTransport(asio::any_io_executor executor, std::shared_ptr<platform::ServiceConnection> connection,
                            std::shared_ptr<platform::Clock> clock);

    std::shared_ptr<platform::ServiceConnection> connection_;
    RequestSender<ServiceResponse> requests_;
};

}  // namespace orvanta
