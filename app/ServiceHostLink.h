#pragma once
// The companion link over the local service: ServiceHost's listener, its
// companion client and its connection counts, all on the event loop.
// Destroy it after the loop has stopped: the listener then closes and
// removes its socket file.

#include <asio/any_io_executor.hpp>
#include <asio/cancellation_signal.hpp>

#include <memory>

#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"
#include "app/CompanionLink.h"

namespace orvanta {

class ServiceHostLink final : public CompanionLink {
public:
    explicit ServiceHostLink(asio::any_io_executor loop, ServiceHostOptions options = {});

    [[nodiscard]] Expected<void, std::string> listen(std::shared_ptr<MCPServerRequestHandler> handler) override;
    [[nodiscard]] std::shared_ptr<AppServiceClient> appClient() const override;
    void watchConnectionCounts(std::function<void(std::int64_t)> onCount) override;
    void stopWatchingConnectionCounts() override;

private:
    asio::any_io_executor loop_;
    ServiceHostOptions options_;
    std::shared_ptr<ServiceListenerHandle> handle_;
    std::shared_ptr<asio::cancellation_signal> stopCounts_ = std::make_shared<asio::cancellation_signal>();
};

}  // namespace orvanta
