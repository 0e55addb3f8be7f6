#pragma once
// The running application's version and the operating system's version,
// which the installer check compares against a manifest entry's minimums.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvanta {

struct MCPServerVersion;

struct AppVersion {
    std::string marketingVersion;  // the short version, "0" when there is none
    std::string systemVersion;     // "major.minor.patch"

    [[nodiscard]] static AppVersion current();

    // True unless the marketing version orders before the entry's
    // `minimumAppVersion` or the system version before its
    // `minimumSystemVersion`; equal versions satisfy.
    [[nodiscard]] bool satisfies(const MCPServerVersion& entry) const;

    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

// Orders version texts as people read them: runs of digits by their value
// (so 1.9 < 1.10, and leading zeros do not count), other characters one by
// one, and a text that is the beginning of the other first (26.0 < 26.0.1).
// Negative, zero or positive like strcmp; digit runs of any length.
[[nodiscard]] int compareVersionsNumerically(std::string_view a, std::string_view b);

}  // namespace orvanta

template <>
struct std::hash<orvanta::AppVersion> {
    std::size_t operator()(const orvanta::AppVersion& version) const noexcept {
        const std::size_t first = std::hash<std::string>{}(version.marketingVersion);
        const std::size_t second = std::hash<std::string>{}(version.systemVersion);
        return first ^ (second + 0x9E3779B97F4A7C15ULL + (first << 6) + (first >> 2));
    }
};
