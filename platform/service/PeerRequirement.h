#pragma once
// What a peer of a local service must satisfy. Code-signing requirements
// cannot be evaluated here: the one requirement text the system passes (the
// one built from this build's team and bundle identifiers) stands for "the
// peer runs as this user", checked on both ends with the peer's socket
// credentials. Any other text cannot be enforced and is refused with a
// non-zero status rather than passed silently.

#include <string>
#include <string_view>

namespace orvanta::platform {

// The requirement text for a team and a bundle identifier, each quoted.
[[nodiscard]] std::string codeSigningRequirement(std::string_view team, std::string_view bundleIdentifier);

// The status of a requirement that this layer cannot evaluate.
inline constexpr int unsupportedRequirementStatus = -67052;

// 0 when `requirement` is the one text this layer enforces, else
// unsupportedRequirementStatus.
[[nodiscard]] int peerRequirementStatus(std::string_view requirement);

// True when the process at the other end of the connected Unix socket `fd`
// runs as this process's effective user.
[[nodiscard]] bool peerRunsAsThisUser(int fd);

}  // namespace orvanta::platform
