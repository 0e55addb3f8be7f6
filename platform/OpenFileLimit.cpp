/*
 * Raises this process's soft limit on open descriptors to its hard limit through getrlimit and
 * setrlimit. When the hard limit is unlimited, the kernel's nr_open ceiling is used instead, and
 * each failure or change is logged.
 */
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta::platform {

namespace {

const Logger& limitLog() {
    static const Logger logger(std::string(build::bundleIdentifier) + ".platform", "OpenFileLimit");
    return logger;
}

// The most descriptors the kernel lets one process have; a soft limit of
// "unlimited" is refused.
rlim_t kernelCeiling() {
    std::ifstream file("/proc/sys/fs/nr_open");
    unsigned long long ceiling = 0;
    // A missing or unreadable file, or one holding zero, falls back to the default below.
    if (file >> ceiling && ceiling > 0) {
        return static_cast<rlim_t>(ceiling);
    }
    return 1024 * 1024;  // the kernel's default
}

}  // namespace

std::uint64_t raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        limitLog().error("Could not read the open-file limit: %{public}s", std::strerror(errno));
        return 0;
    }
    // For example, soft 1024 with an unlimited hard limit and nr_open 1048576 gives a target of
    // 1048576.
    const rlim_t target = limit.rlim_max == RLIM_INFINITY ? kernelCeiling() : limit.rlim_max;
    // An unlimited soft limit never counts as high enough, so it is set to the target as well.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= target) {
        return limit.rlim_cur;
    }
    const rlim_t previous = limit.rlim_cur;
    limit.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        limitLog().error("Could not raise the open-file limit from %lld to %lld: %{public}s",
                         static_cast<long long>(previous), static_cast<long long>(target), std::strerror(errno));
        // The returned value is the old soft limit, because a refused setrlimit leaves the limit
        // unchanged.
        return previous;
    }
    limitLog().debug("Raised the open-file limit from %lld to %lld", static_cast<long long>(previous),
                     static_cast<long long>(target));
    return target;
}

}  // namespace orvanta::platform
