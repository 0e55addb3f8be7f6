#include "platform/service/ServiceSocketPath.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvanta::platform {

Expected<void, std::string> checkSocketPathLength(const std::filesystem::path& path) {
    constexpr std::size_t capacity = sizeof(sockaddr_un::sun_path) - 1;  // room for the terminating NUL
    if (path.native().size() > capacity) {
        return unexpected("The socket path " + path.string() + " is longer than the " + std::to_string(capacity) +
                          " bytes a socket address holds.");
    }
    return {};
}

Expected<void, std::string> checkPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return unexpected("The folder " + folder.string() + " cannot be read: " + std::strerror(errno) + ".");
    }
    if (!S_ISDIR(status.st_mode)) {
        return unexpected("The path " + folder.string() + " is not a folder.");
    }
    if (status.st_uid != ::geteuid()) {
        return unexpected("The folder " + folder.string() + " belongs to another user.");
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return unexpected("The folder " + folder.string() + " is open to other users.");
    }
    return {};
}

Expected<std::filesystem::path, std::string> serviceSocketPath(std::string_view serviceName) {
    if (serviceName.empty() || serviceName.find('/') != std::string_view::npos || serviceName == "." ||
        serviceName == "..") {
        return unexpected("The service name \"" + std::string(serviceName) + "\" cannot name a socket file.");
    }
    std::filesystem::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && std::filesystem::path(runtime).is_absolute() && checkPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        folder = "/tmp/" + std::string(serviceName) + "-" + std::to_string(::geteuid());
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return unexpected("The folder " + folder.string() + " cannot be made: " + std::strerror(errno) + ".");
        }
        if (auto checked = checkPrivateFolder(folder); !checked) {
            return unexpected(checked.error());
        }
    }
    auto path = folder / std::string(serviceName);
    if (auto fits = checkSocketPathLength(path); !fits) {
        return unexpected(fits.error());
    }
    return path;
}

}  // namespace orvanta::platform
