#pragma once
// What a peer of a local service must satisfy. Code-signing requirements
// cannot be evaluated here: the one requirement text the system passes (the
// one built from this build's team and bundle identifiers) stands for "the
// peer runs as this user", checked on both ends with the peer's socket
// credentials. Any other text cannot be enforced and is refused with a
// non-zero status rather than passed silently.

#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace orvanta::platform {

// The requirement text for a team and a bundle identifier, each quoted.
[[nodiscard]] std::string codeSigningRequirement(std::string_view team, std::string_view bundleIdentifier);

// Fails, as the system does for a requirement it cannot evaluate, with
// "Failed to set the peer code-signing requirement (status -67052)" for any
// text but the one this layer enforces.
[[nodiscard]] Expected<void, std::string> checkPeerRequirement(std::string_view requirement);

// True when the process at the other end of the connected Unix socket `fd`
// runs as this process's effective user.
[[nodiscard]] bool peerRunsAsThisUser(int fd);

}  // namespace orvanta::platform
