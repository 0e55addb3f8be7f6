#pragma once
// Where a local service's Unix-domain socket lives for this user:
// $XDG_RUNTIME_DIR/<service name> when that variable names an absolute
// directory of this user with no group or other access, else
// /tmp/<service name>-<uid>/<service name> in a folder made 0700 and checked
// (a real directory, not a link, owned by this user, private).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace orvanta::platform {

[[nodiscard]] Expected<std::filesystem::path, std::string> serviceSocketPath(std::string_view serviceName);

// Fails when `path` does not fit a socket address.
[[nodiscard]] Expected<void, std::string> checkSocketPathLength(const std::filesystem::path& path);

// Fails unless `folder` is a directory (not a link) owned by this user with no
// group or other access.
[[nodiscard]] Expected<void, std::string> checkPrivateFolder(const std::filesystem::path& folder);

}  // namespace orvanta::platform
