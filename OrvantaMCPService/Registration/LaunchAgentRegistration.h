#pragma once
// Registers the server application as the user's launch agent, once per
// launch, synchronously on the main thread before the local service starts.
// It registers again only when the installed copy differs from the one
// registered last (version or build, location, or code), and never from a
// sandbox.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/LaunchAgentService.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace orvanta {

class LaunchAgentRegistration {
public:
    LaunchAgentRegistration() = delete;

    static constexpr std::string_view lastRegisteredIdentityKey = "LaunchAgentRegistration.lastRegisteredIdentity";
    static constexpr std::string_view lastRegisteredBuildKey = "LaunchAgentRegistration.lastRegisteredBuild";

    // What a registration reads and changes; the running process's by
    // default, replaceable in tests.
    struct System {
        std::function<bool()> isSandboxed;
        std::function<std::unique_ptr<platform::LaunchAgentService>(std::string_view plistName)> agentService;
        std::function<std::string()> identity;
        std::function<platform::UserDefaults()> defaults;

        [[nodiscard]] static System running();
    };

    // Never fails: every failure is logged and ends or skips its step.
    static void registerIfNeeded();
    static void registerIfNeeded(const System& system);

    [[nodiscard]] static bool isSandboxed();
    // The SHA-256 of the running executable in lowercase hex, standing in
    // for a code signature's unique hash; absent when it cannot be read.
    [[nodiscard]] static std::optional<std::string> codeSigningUniqueHash();
    [[nodiscard]] static std::string lowercaseHex(std::span<const std::uint8_t> bytes);
    // "<version text> <folder of the executable> <hash or unsigned>".
    [[nodiscard]] static std::string identity();

    static void unregisterStaleAgent(platform::LaunchAgentService& service);
    static void registerAgent(platform::LaunchAgentService& service, const std::string& identity,
                              platform::UserDefaults& defaults);

    [[nodiscard]] static const platform::Logger& logger();
};

}  // namespace orvanta
