/*
 * Picks the per-user runtime folder in order: $XDG_RUNTIME_DIR, then the session folder under
 * userRuntimeRoot, then a folder it makes under /tmp. Each one is accepted only after lstat shows
 * a real directory owned by the current user with the required permission bits.
 */
#include "platform/UserRuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

// The permission bits of a real folder (not a link to one) of ours.
std::optional<mode_t> ownFolderMode(const fs::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        return std::nullopt;
    }
    // The mask keeps the setuid, setgid and sticky bits, so a 01700 folder counts as private but
    // fails the exact 0700 test of isSessionFolder.
    return status.st_mode & 07777;
}

// Ours and closed to everybody else.
bool isPrivateFolder(const fs::path& folder) {
    const auto mode = ownFolderMode(folder);
    return mode && (*mode & 077) == 0;
}

// The folder a login manager makes for the session: exactly 0700.
bool isSessionFolder(const fs::path& folder) {
    return ownFolderMode(folder) == mode_t{0700};
}

}  // namespace

fs::path userRuntimeRoot() {
    // A relative value is ignored, and "/run/user" is used instead.
    if (const char* root = std::getenv("ORVANTA_USER_RUNTIME_ROOT"); root != nullptr && fs::path(root).is_absolute()) {
        return root;
    }
    return "/run/user";
}

fs::path fallbackRuntimeFolder(std::string_view fallbackName) {
    return fs::path("/tmp") / (std::string(fallbackName) + "-" + std::to_string(::getuid()));
}

Expected<fs::path, std::string> userRuntimeFolder(std::string_view fallbackName) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && fs::path(runtime).is_absolute() && isPrivateFolder(runtime)) {
        return fs::path(runtime);
    }
    if (const fs::path session = userRuntimeRoot() / std::to_string(::getuid()); isSessionFolder(session)) {
        return session;
    }
    const fs::path fallback = fallbackRuntimeFolder(fallbackName);
    // A folder that already exists is accepted here and judged by the check below. That check
    // turns away a link, another user's folder, or a folder open to group or others.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return unexpected("Could not create the runtime folder " + fallback.string() + ": " + std::strerror(errno));
    }
    if (!isPrivateFolder(fallback)) {
        return unexpected("The runtime folder " + fallback.string() +
                          " is not a private folder of this user; remove it and start again.");
    }
    return fallback;
}

}  // namespace orvanta::platform
