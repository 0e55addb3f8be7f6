#pragma once
// The two questions asked of version texts, in the numeric order of
// compareVersionsNumerically (1.9 before 1.10).

#include <string_view>

#include "OrvantaMCPService/Versions/AppVersion.h"

namespace orvanta {

struct VersionOrdering {
    VersionOrdering() = delete;

    // The first is not ordered before the second.
    [[nodiscard]] static bool isAtLeast(std::string_view version, std::string_view minimum) {
        return compareVersionsNumerically(version, minimum) >= 0;
    }
    // The first is ordered after the second.
    [[nodiscard]] static bool isNewer(std::string_view version, std::string_view than) {
        return compareVersionsNumerically(version, than) > 0;
    }
};

}  // namespace orvanta
