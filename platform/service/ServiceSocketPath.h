#pragma once
// Where a local service's Unix-domain socket lives for this user: in the
// user's runtime folder (UserRuntimeFolder.h, with the service name as the
// fallback folder's name), under the service name.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace orvanta::platform {

[[nodiscard]] Expected<std::filesystem::path, std::string> serviceSocketPath(std::string_view serviceName);

// Fails when `path` does not fit a socket address.
[[nodiscard]] Expected<void, std::string> checkSocketPathLength(const std::filesystem::path& path);

}  // namespace orvanta::platform
