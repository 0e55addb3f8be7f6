#pragma once
// The installer over the network: reads the manifest "versions.json" under a
// base URL, picks the newest version compatible with this companion and
// system, and fetches, verifies (size, then SHA-256) and stores its archive.
//
// Downloaded code is never run here: the archive is only written, after
// both checks passed, into a fresh private folder that the caller owns.
//
// An immutable value: the operations share nothing mutable and may run at
// the same time. The transport is the caller's and the only way to the
// network (platform::URLSession's is the real one); so is the probe of the
// installed version, which asks the running server by default.

#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "OrvantaMCPService/Versions/AppVersion.h"
#include "OrvantaMCPService/ServerInstallation/MCPServerInstallationService.h"
#include "platform/URL.h"
#include "platform/URLLoading.h"

namespace orvanta {

// The installed server application's version, or nothing when no server
// answers. Callable from any task.
using InstalledVersionProbe = std::function<asio::awaitable<std::optional<std::string>>()>;

class LiveMCPServerInstallationService final : public MCPServerInstallationService {
public:
    // Without `installedVersion`, defaultInstalledVersion() is asked; its
    // operations must then run on the event loop.
    LiveMCPServerInstallationService(platform::URL baseURL, AppVersion appVersion, platform::URLTransport transport,
                                     InstalledVersionProbe installedVersion = {});

    // Asks the server application over the local service, on a client and
    // connection of its own, for the version it answers `serverInfo` with;
    // nothing when the probe fails for any reason (logged by the client).
    [[nodiscard]] static asio::awaitable<std::optional<std::string>> defaultInstalledVersion();

    // Asks the installed version first, then reads the manifest (also when
    // nothing is installed); manifest failures read as "installed".
    [[nodiscard]] asio::awaitable<MCPServerInstallationStatus> status() const override;
    [[nodiscard]] asio::awaitable<std::optional<MCPServerVersion>> latestVersion() const override;
    [[nodiscard]] asio::awaitable<Expected<DownloadedMCPServer, MCPServerInstallationError>> downloadLatest()
        const override;

    // The newest compatible manifest entry; every failure is `manifest`.
    [[nodiscard]] asio::awaitable<Expected<MCPServerVersion, MCPServerInstallationError>> fetchLatestCompatible()
        const;

    // The four checks in order: a published size, the size, a published
    // digest, the digest (letter case ignored). A body of the wrong length is
    // never hashed. Each failure is logged.
    [[nodiscard]] static Expected<void, MCPServerInstallationError> verifyIntegrity(std::string_view bytes,
                                                                                  const MCPServerVersion& entry);
    // Logs `detail` as an integrity failure and returns the error carrying it.
    [[nodiscard]] static MCPServerInstallationError integrityFailure(std::string detail);

    // The file name for an archive URL: its last path component when that is
    // a plain name (ASCII letters, digits, ".", "-", "_", "+", not starting
    // with "."), so that a name from the manifest can never reach outside the
    // download folder; otherwise "OrvantaMCPServer.zip".
    [[nodiscard]] static std::string downloadFileName(const platform::URL& archiveURL);

    // Writes `bytes` atomically as `fileName` in a new folder
    // "mcp-server-download-<UUID>" (mode 0700) under the temporary directory
    // ($TMPDIR, else /tmp) and returns the file's path. The folder is kept,
    // also after a failed write. `fileName` must be one path component.
    [[nodiscard]] static Expected<std::filesystem::path, MCPServerInstallationError> storeDownload(
        std::string_view bytes, std::string_view fileName);

    [[nodiscard]] const platform::URL& baseURL() const { return baseURL_; }
    [[nodiscard]] const AppVersion& appVersion() const { return appVersion_; }

private:
    platform::URL baseURL_;
    AppVersion appVersion_;
    platform::URLTransport transport_;
    InstalledVersionProbe installedVersion_;
};

}  // namespace orvanta
