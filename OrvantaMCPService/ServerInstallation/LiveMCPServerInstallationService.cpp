/*
 * Implements server installation against a release manifest. `fetchLatestCompatible` loads
 * `versions.json` under the base URL through the injected transport, rejects non-2xx answers and
 * malformed JSON, and picks the newest entry the app version satisfies. `status` combines that
 * result with the installed-version probe, which by default asks the running service for its
 * server info. `downloadLatest` fetches the chosen archive, then checks its size and SHA-256 and
 * stores it on a thread of its own so the event loop keeps running.
 */
#include "OrvantaMCPService/ServerInstallation/LiveMCPServerInstallationService.h"

#include <asio/this_coro.hpp>

#include <system_error>
#include <utility>
#include <vector>

#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "OrvantaMCPService/Link/MCPServiceClient.h"
#include "OrvantaMCPService/ServerInstallation/InstallerLog.h"
#include "OrvantaMCPService/ServerInstallation/SHA256.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "OrvantaMCPService/Versions/VersionOrdering.h"
#include "platform/ASCIIText.h"
#include "platform/BlockingCall.h"

namespace orvanta {
namespace {

using Error = MCPServerInstallationError;

// Any answer but an HTTP success; a code of -1 stands for an answer that
// was not HTTP. The body is not looked at.
std::optional<std::string> unexpectedResponse(const platform::URLResponse& response) {
    // Only 200–299 passes. For example, 204 gives no message, 404 gives "unexpected response
    // (404)", and a non-HTTP answer gives "unexpected response (-1)".
    const int code = response.statusCode.value_or(-1);
    if (code >= 200 && code <= 299) {
        return std::nullopt;
    }
    return "unexpected response (" + std::to_string(code) + ")";
}

// In one pass, manifest order breaking ties: a later entry replaces the
// candidate only when it is newer.
std::optional<MCPServerVersion> newestCompatible(std::vector<MCPServerVersion> entries, const AppVersion& app) {
    std::optional<MCPServerVersion> newest;
    for (auto& entry : entries) {
        // Entries the app version does not satisfy are dropped before any comparison, so an
        // incompatible newer entry never wins.
        if (!app.satisfies(entry)) {
            continue;
        }
        if (!newest || entry.isNewer(*newest)) {
            newest = std::move(entry);
        }
    }
    return newest;
}

}  // namespace

LiveMCPServerInstallationService::LiveMCPServerInstallationService(platform::URL baseURL, AppVersion appVersion,
                                                                   platform::URLTransport transport,
                                                                   InstalledVersionProbe installedVersion)
    : baseURL_(std::move(baseURL)),
      appVersion_(std::move(appVersion)),
      transport_(std::move(transport)),
      installedVersion_(installedVersion ? std::move(installedVersion) : InstalledVersionProbe(defaultInstalledVersion)) {}

asio::awaitable<std::optional<std::string>> LiveMCPServerInstallationService::defaultInstalledVersion() {
    const auto executor = co_await asio::this_coro::executor;
    const auto client = MCPServiceClient::make(executor, ServiceConstants::machServiceName);
    // A new client is made for each probe, and its answer is returned as it is.
    auto version = co_await client->serverInfoProbe();
    co_return version;
}

asio::awaitable<Expected<MCPServerVersion, Error>> LiveMCPServerInstallationService::fetchLatestCompatible() const {
    // Named, not a temporary in the co_await: the g++ 12 trap in platform/EventLoop.h.
    platform::URLRequest request{baseURL_.appendingPathComponent("versions.json")};
    auto loaded = co_await transport_(std::move(request));
    if (!loaded) {
        co_return unexpected(Error::manifest(loaded.error().description));
    }
    if (auto refused = unexpectedResponse(loaded->response)) {
        co_return unexpected(Error::manifest(std::move(*refused)));
    }
    auto entries = decodeMessage<std::vector<MCPServerVersion>>(loaded->body);
    if (!entries) {
        co_return unexpected(Error::manifest("malformed manifest"));  // the decoder's words are for developers
    }
    auto newest = newestCompatible(std::move(*entries), appVersion_);
    if (!newest) {
        co_return unexpected(Error::manifest("no compatible MCP server version"));
    }
    co_return std::move(*newest);
}

asio::awaitable<MCPServerInstallationStatus> LiveMCPServerInstallationService::status() const {
    // Both are awaited in turn. The manifest is fetched even when nothing is installed, and a
    // manifest failure is not reported by this method.
    const auto installed = co_await installedVersion_();
    const auto latest = co_await fetchLatestCompatible();
    // A missing installed version decides the status whatever the manifest says.
    if (!installed) {
        co_return MCPServerInstallationStatus::notInstalled();
    }
    // A manifest failure, or a latest version that VersionOrdering does not rank newer, both
    // report plain `installed`.
    if (latest && VersionOrdering::isNewer(latest->version, *installed)) {
        co_return MCPServerInstallationStatus::outdated(*installed, latest->version);
    }
    co_return MCPServerInstallationStatus::installed(*installed);
}

asio::awaitable<std::optional<MCPServerVersion>> LiveMCPServerInstallationService::latestVersion() const {
    auto latest = co_await fetchLatestCompatible();
    // The error is dropped; callers see only that no version is available.
    if (!latest) {
        co_return std::nullopt;
    }
    co_return std::move(*latest);
}

asio::awaitable<Expected<DownloadedMCPServer, Error>> LiveMCPServerInstallationService::downloadLatest() const {
    // Manifest errors pass through unchanged, so they stay `manifest` errors instead of becoming
    // `download` ones.
    auto entry = co_await fetchLatestCompatible();
    if (!entry) {
        co_return unexpected(std::move(entry).error());
    }
    installerLogger().info("Downloading MCP server %{public}s from %{public}s", entry->version,
                           entry->url.absoluteString());
    platform::URLRequest request{entry->url};
    auto loaded = co_await transport_(std::move(request));
    if (!loaded) {
        co_return unexpected(Error::download(loaded.error().description));
    }
    if (auto refused = unexpectedResponse(loaded->response)) {
        co_return unexpected(Error::download(std::move(*refused)));
    }
    // Hashing and writing up to the transport's size limit is slow work: it
    // runs beside the event loop, not on it.
    std::string fileName = downloadFileName(entry->url);
    // The body, entry and file name are moved into the lambda, which runs on its own thread. The
    // stop token is not consulted.
    auto verifyAndStore = [body = std::move(loaded->body), entry = std::move(*entry),
                           fileName = std::move(fileName)](std::stop_token) -> Expected<DownloadedMCPServer, Error> {
        if (auto verified = verifyIntegrity(body, entry); !verified) {
            return unexpected(verified.error());
        }
        auto stored = storeDownload(body, fileName);
        if (!stored) {
            return unexpected(std::move(stored).error());
        }
        return DownloadedMCPServer{std::move(*stored), entry.version, fileName};
    };
    try {
        // Only std::system_error is caught here, and it is reported as a write failure.
        co_return co_await platform::runOnOwnThread(std::move(verifyAndStore));
    } catch (const std::system_error& error) {
        co_return unexpected(Error::download(std::string("couldn't write the download: ") + error.what()));
    }
}

Expected<void, Error> LiveMCPServerInstallationService::verifyIntegrity(std::string_view bytes,
                                                                        const MCPServerVersion& entry) {
    // Checks run in order: size present, size matching, checksum present, then the hash. The first
    // check that fails is the one returned.
    if (!entry.size) {
        return unexpected(integrityFailure("the manifest didn't publish a size for " + entry.version));
    }
    // The sign check comes first because casting a negative size to unsigned would yield a huge
    // value. For example, a published size of 10 with 9 bytes received gives "expected 10 bytes
    // but got 9".
    if (*entry.size < 0 || static_cast<std::uint64_t>(*entry.size) != bytes.size()) {
        return unexpected(integrityFailure("expected " + std::to_string(*entry.size) + " bytes but got " +
                                           std::to_string(bytes.size())));
    }
    if (!entry.sha256) {
        return unexpected(integrityFailure("the manifest didn't publish a checksum for " + entry.version));
    }
    const std::string computed = sha256HexText(bytes);
    // Compared ignoring ASCII case, so a digest published in uppercase still matches the computed
    // text.
    if (!platform::equalsIgnoringASCIICase(computed, *entry.sha256)) {
        return unexpected(integrityFailure("expected SHA-256 " + *entry.sha256 + " but got " + computed));
    }
    return {};
}

Error LiveMCPServerInstallationService::integrityFailure(std::string detail) {
    // Every integrity failure is logged here as well as returned to the caller.
    installerLogger().error("MCP server download failed its integrity check: %{public}s", detail);
    return Error::integrity(std::move(detail));
}

}  // namespace orvanta
