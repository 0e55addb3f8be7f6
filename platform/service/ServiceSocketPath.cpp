/*
 * Builds a service's socket path inside the user's runtime folder, refusing names that are not a
 * single file name. checkSocketPathLength refuses any path longer than a socket address holds.
 */
#include "platform/service/ServiceSocketPath.h"

#include <sys/un.h>

#include "platform/UserRuntimeFolder.h"

namespace orvanta::platform {

Expected<void, std::string> checkSocketPathLength(const std::filesystem::path& path) {
    // A 108-byte sun_path, as on Linux, allows 107 path bytes.
    constexpr std::size_t capacity = sizeof(sockaddr_un::sun_path) - 1;  // room for the terminating NUL
    if (path.native().size() > capacity) {
        return unexpected("The socket path " + path.string() + " is longer than the " + std::to_string(capacity) +
                          " bytes a socket address holds.");
    }
    return {};
}

Expected<std::filesystem::path, std::string> serviceSocketPath(std::string_view serviceName) {
    // Without '/', "." or "..", the name cannot point outside the runtime folder.
    if (serviceName.empty() || serviceName.find('/') != std::string_view::npos || serviceName == "." ||
        serviceName == "..") {
        return unexpected("The service name \"" + std::string(serviceName) + "\" cannot name a socket file.");
    }
    auto folder = userRuntimeFolder(serviceName);
    if (!folder) {
        return unexpected(folder.error());
    }
    auto path = *folder / std::string(serviceName);
    if (auto fits = checkSocketPathLength(path); !fits) {
        return unexpected(fits.error());
    }
    return path;
}

}  // namespace orvanta::platform
