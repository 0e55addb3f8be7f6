/*
 * Returns the answers fixed at construction; each coroutine completes without suspending and
 * touches nothing else.
 */
#include "OrvantaMCPService/ServerInstallation/StubMCPServerInstallationService.h"

namespace orvanta {

asio::awaitable<MCPServerInstallationStatus> StubMCPServerInstallationService::status() const {
    co_return statusResult_;
}

asio::awaitable<std::optional<MCPServerVersion>> StubMCPServerInstallationService::latestVersion() const {
    co_return latestVersionResult_;
}

asio::awaitable<Expected<DownloadedMCPServer, MCPServerInstallationError>>
StubMCPServerInstallationService::downloadLatest() const {
    // A set error wins, and downloadResult_ is then never handed out.
    if (downloadError_) {
        co_return unexpected(*downloadError_);
    }
    co_return downloadResult_;
}

}  // namespace orvanta
