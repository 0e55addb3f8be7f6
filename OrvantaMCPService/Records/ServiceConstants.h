#pragma once
// Fixed values that the server application and the companion application
// share: the local service's name, the peer requirement and the endpoint's
// defaults.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/BuildInfo.h"
#include "platform/service/PeerRequirement.h"

namespace orvanta {

struct ServiceConstants {
    ServiceConstants() = delete;

    // Inline so that they are ready before any later static that uses them.
    static inline const std::string appBundleIdentifier = platform::build::bundleIdentifier;
    static inline const std::string teamIdentifier = platform::build::teamIdentifier;
    static inline const std::string machServiceName = appBundleIdentifier + ".MCPService";
    static inline const std::string launchAgentPlistName = machServiceName + ".plist";

    // What a peer must satisfy: signed by the maker's team, or a store or
    // test-flight build of the companion itself. Code-signing requirements
    // cannot be evaluated on Linux; there the local service layer enforces
    // that the peer runs as the same user instead, and this text records what
    // the peer would otherwise have to satisfy.
    static inline const std::string peerCodeSigningRequirement =
        platform::codeSigningRequirement(teamIdentifier, appBundleIdentifier);

    static constexpr int defaultHTTPPort = 8723;
    static constexpr std::string_view defaultHTTPHost = "127.0.0.1";
    static constexpr std::string_view endpointPath = "/mcp";

    // True exactly for 1 to 65535: one less than the port, taken as unsigned,
    // is below 65535. The subtraction is done unsigned so that the smallest
    // 64-bit number cannot overflow.
    [[nodiscard]] static constexpr bool isValidPort(std::int64_t port) noexcept {
        return static_cast<std::uint64_t>(port) - 1U < 65535U;
    }
};

}  // namespace orvanta
