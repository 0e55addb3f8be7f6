#pragma once
// The installer's one error: which step failed, with a detail text.

#include <string>

namespace orvanta {

struct MCPServerInstallationError {
    enum class Kind {
        manifest,   // reading the manifest
        download,   // fetching or storing the archive
        integrity,  // the archive does not match what the manifest publishes
    };

    Kind kind;
    std::string detail;

    [[nodiscard]] static MCPServerInstallationError manifest(std::string detail) {
        return {Kind::manifest, std::move(detail)};
    }
    [[nodiscard]] static MCPServerInstallationError download(std::string detail) {
        return {Kind::download, std::move(detail)};
    }
    [[nodiscard]] static MCPServerInstallationError integrity(std::string detail) {
        return {Kind::integrity, std::move(detail)};
    }

    // The sentence users read.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const MCPServerInstallationError&, const MCPServerInstallationError&) = default;
};

}  // namespace orvanta
