#pragma once
// Random identifiers for sessions and requests.

#include <string>

namespace orvanta::platform {

// A random version-4 UUID in upper-case 8-4-4-4-12 form, 36 characters.
[[nodiscard]] std::string makeUUIDString();

}  // namespace orvanta::platform
