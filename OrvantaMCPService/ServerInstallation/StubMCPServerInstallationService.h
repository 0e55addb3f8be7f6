#pragma once
// Canned answers for the installer, for previews and tests: no network, no
// disk, no log, no wait.

#include <optional>

#include "OrvantaMCPService/ServerInstallation/MCPServerInstallationService.h"

namespace orvanta {

class StubMCPServerInstallationService final : public MCPServerInstallationService {
public:
    StubMCPServerInstallationService(MCPServerInstallationStatus statusResult,
                                     std::optional<MCPServerVersion> latestVersionResult,
                                     std::optional<MCPServerInstallationError> downloadError,
                                     DownloadedMCPServer downloadResult)
        : statusResult_(std::move(statusResult)),
          latestVersionResult_(std::move(latestVersionResult)),
          downloadError_(std::move(downloadError)),
          downloadResult_(std::move(downloadResult)) {}

    [[nodiscard]] asio::awaitable<MCPServerInstallationStatus> status() const override;
    [[nodiscard]] asio::awaitable<std::optional<MCPServerVersion>> latestVersion() const override;
    // Fails with `downloadError` when there is one, whatever `downloadResult` holds.
    [[nodiscard]] asio::awaitable<Expected<DownloadedMCPServer, MCPServerInstallationError>> downloadLatest()
        const override;

private:
    MCPServerInstallationStatus statusResult_;
    std::optional<MCPServerVersion> latestVersionResult_;
    std::optional<MCPServerInstallationError> downloadError_;
    DownloadedMCPServer downloadResult_;
};

}  // namespace orvanta
