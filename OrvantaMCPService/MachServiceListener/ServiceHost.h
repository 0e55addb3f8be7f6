#pragma once
// The server side of the local service the companion application connects
// to. Thread model: everything runs on the event loop whose executor is
// passed in; call listen() there (or before the loop runs) and release the
// handle there (or once the loop has stopped, when no thread runs it).

#include <asio/any_io_executor.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "OrvantaMCPService/MachServiceListener/MCPServerRequestHandling.h"
#include "OrvantaMCPService/MachServiceListener/ServiceListenerHandle.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "OrvantaMCPService/Records/ServiceRemoteError.h"
#include "platform/Clock.h"

namespace orvanta {

struct ServiceHostOptions {
    std::string serviceName = ServiceConstants::machServiceName;
    // The socket to listen on; by default the service's socket path for this
    // user (platform/service/ServiceSocketPath.h).
    std::optional<std::filesystem::path> socketPath;
    // Times the app client's requests; the continuous clock when absent.
    std::shared_ptr<platform::Clock> clock;
    // What one peer may make this process hold.
    platform::ServiceConnectionLimits connectionLimits{};
};

class ServiceHost {
public:
    ServiceHost() = delete;

    // Starts listening. Fails with "Failed to set the peer code-signing
    // requirement (status <n>)" for a requirement this platform cannot
    // enforce, or with the reason the socket cannot be placed or bound.
    [[nodiscard]] static Expected<std::shared_ptr<ServiceListenerHandle>, ServiceRemoteError> listen(
        asio::any_io_executor executor, std::shared_ptr<MCPServerRequestHandling> handler,
        std::string_view requirement, ServiceHostOptions options = {});
};

}  // namespace orvanta
