#include "platform/UserRuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

// Ours, a folder (not a link to one) and closed to everybody else.
bool isPrivateFolder(const fs::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & 077) == 0;
}

}  // namespace

Expected<fs::path, std::string> userRuntimeFolder(std::string_view fallbackName) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && fs::path(runtime).is_absolute() && isPrivateFolder(runtime)) {
        return fs::path(runtime);
    }
    const fs::path fallback = fs::path("/tmp") / (std::string(fallbackName) + "-" + std::to_string(::getuid()));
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
