#pragma once
// Whether the server application is installed, and whether the manifest
// knows a newer compatible version.

#include <string>
#include <variant>

namespace orvanta {

struct MCPServerInstallationStatus {
    // Installed, and no newer compatible version is known.
    struct Installed {
        std::string version;
        friend bool operator==(const Installed&, const Installed&) = default;
    };
    // Installed, and the newest compatible version orders after it.
    struct Outdated {
        std::string installedVersion;
        std::string latestVersion;
        friend bool operator==(const Outdated&, const Outdated&) = default;
    };
    // No server application answered.
    struct NotInstalled {
        friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
    };

    std::variant<Installed, Outdated, NotInstalled> value;

    [[nodiscard]] static MCPServerInstallationStatus installed(std::string version) {
        return {Installed{std::move(version)}};
    }
    [[nodiscard]] static MCPServerInstallationStatus outdated(std::string installedVersion, std::string latestVersion) {
        return {Outdated{std::move(installedVersion), std::move(latestVersion)}};
    }
    [[nodiscard]] static MCPServerInstallationStatus notInstalled() { return {NotInstalled{}}; }

    [[nodiscard]] bool isInstalled() const { return !std::holds_alternative<NotInstalled>(value); }

    friend bool operator==(const MCPServerInstallationStatus&, const MCPServerInstallationStatus&) = default;
};

}  // namespace orvanta
