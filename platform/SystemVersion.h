#pragma once
// The operating system's version as three numbers.

#include <cstdint>
#include <string_view>

namespace orvanta::platform {

struct SystemVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

// The leading "major.minor.patch" of a kernel release text such as
// "6.1.0-18-amd64"; a part that is missing, not a number or too large is 0,
// and so are the parts after it.
[[nodiscard]] SystemVersion parseSystemVersion(std::string_view release);

// From uname's release; 0.0.0 when uname fails.
[[nodiscard]] SystemVersion currentSystemVersion();

}  // namespace orvanta::platform
