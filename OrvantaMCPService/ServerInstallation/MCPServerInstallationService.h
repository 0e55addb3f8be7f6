#pragma once
// What the companion asks about the server application: is it installed and
// current, which version is the newest it could have, and fetch that one.
// The operations are asio awaitables; the service must outlive them.

#include <asio/awaitable.hpp>

#include <optional>

#include "OrvantaMCPService/Versions/MCPServerVersion.h"
#include "OrvantaMCPService/ServerInstallation/DownloadedMCPServer.h"
#include "OrvantaMCPService/ServerInstallation/MCPServerInstallationError.h"
#include "OrvantaMCPService/ServerInstallation/MCPServerInstallationStatus.h"
#include "platform/Expected.h"

namespace orvanta {

class MCPServerInstallationService {
public:
    virtual ~MCPServerInstallationService() = default;

    // Never fails: what cannot be learnt reads as not installed, or as
    // installed without a known newer version.
    [[nodiscard]] virtual asio::awaitable<MCPServerInstallationStatus> status() const = 0;
    // The newest compatible version, or nothing when it cannot be learnt.
    [[nodiscard]] virtual asio::awaitable<std::optional<MCPServerVersion>> latestVersion() const = 0;
    // Fetches, verifies and stores the newest compatible version.
    [[nodiscard]] virtual asio::awaitable<Expected<DownloadedMCPServer, MCPServerInstallationError>>
    downloadLatest() const = 0;
};

}  // namespace orvanta
