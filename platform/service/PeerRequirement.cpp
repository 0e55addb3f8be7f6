/*
 * Builds the requirement text from a team and bundle identifier, accepts only the text built from
 * this build's own identifiers, and checks a socket peer's effective user through its kernel
 * credentials.
 */
#include "platform/service/PeerRequirement.h"

#include <sys/socket.h>
#include <unistd.h>

#include "platform/BuildInfo.h"

namespace orvanta::platform {

std::string codeSigningRequirement(std::string_view team, std::string_view bundleIdentifier) {
    // Leaf OIDs: the markers of store and beta-channel builds.
    std::string requirement = "anchor apple generic and (certificate leaf[subject.OU] = \"";
    requirement += team;
    requirement +=
        "\" or ((certificate leaf[field.1.2.840.113635.100.6.1.9] exists or "
        "certificate leaf[field.1.2.840.113635.100.6.1.25.1] exists) and identifier \"";
    requirement += bundleIdentifier;
    requirement += "\"))";
    return requirement;
}

Expected<void, std::string> checkPeerRequirement(std::string_view requirement) {
    // Built once on first call; the comparison is exact, so any other spelling of an equivalent
    // requirement fails.
    static const std::string enforced = codeSigningRequirement(build::teamIdentifier, build::bundleIdentifier);
    if (requirement != enforced) {
        return unexpected(std::string("Failed to set the peer code-signing requirement (status -67052)"));
    }
    return {};
}

bool peerRunsAsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A failed query or an unexpected credential size counts as a different user, so the check
    // refuses rather than passes.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

}  // namespace orvanta::platform
