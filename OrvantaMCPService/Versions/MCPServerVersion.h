#pragma once
// One entry of the published server manifest ("versions.json", a JSON array
// of these): a server release, what it needs, and where its archive is.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/URL.h"

namespace orvanta {

struct MCPServerVersion {
    std::string version;               // marketing version, compared numerically
    std::string build;                 // compared numerically between entries of one version text
    std::string releaseDate;           // as published, never read
    std::string minimumSystemVersion;
    std::string minimumAppVersion;     // oldest companion version it works with
    platform::URL url;                 // the archive
    std::optional<std::int64_t> size;  // the archive's length in bytes
    std::optional<std::string> sha256; // the archive's digest, hexadecimal
    std::string notes;

    // True when this entry's version orders after the other's, or, for the
    // very same version text, its build does. Version texts that differ but
    // order the same (1.01 and 1.1) are never newer than each other.
    [[nodiscard]] bool isNewer(const MCPServerVersion& other) const;

    friend bool operator==(const MCPServerVersion&, const MCPServerVersion&) = default;
};

}  // namespace orvanta
