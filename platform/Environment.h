#pragma once
// Reading the process environment where an empty value means the same as
// none, as it does for every variable this program reads by name.

#include <cstdlib>
#include <optional>
#include <string>

namespace orvanta::platform {

// The value of the variable `name` when it is set and not empty.
[[nodiscard]] inline std::optional<std::string> nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace orvanta::platform
