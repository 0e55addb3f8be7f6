/*
 * Implements launch-agent registration. `registerIfNeeded` reads the sandbox flag, the agent
 * service, the current identity and the user defaults through a System, so tests can replace all
 * four. The identity joins version text, the executable's folder and a SHA-256 of the executable.
 * An enabled agent whose stored identity matches is left alone. Otherwise an enabled stale agent
 * is unregistered and the agent is registered again, and the identity is stored only after
 * registration succeeds.
 */
#include "OrvantaMCPService/Registration/LaunchAgentRegistration.h"

#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "OrvantaMCPService/Versions/VersionText.h"
#include "platform/AutostartAgentService.h"
#include "platform/BuildInfo.h"
#include "platform/RunningExecutable.h"

namespace orvanta {

using platform::LaunchAgentStatus;

const platform::Logger& LaunchAgentRegistration::logger() {
    // Function-local static: built once on first call, with initialisation made thread-safe by the
    // language, and shared by every method here.
    static const platform::Logger instance(std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                           "LaunchAgentRegistration");
    return instance;
}

LaunchAgentRegistration::System LaunchAgentRegistration::System::running() {
    return System{
        .isSandboxed = &LaunchAgentRegistration::isSandboxed,
        .agentService = [](std::string_view plistName) -> std::unique_ptr<platform::LaunchAgentService> {
            return std::make_unique<platform::AutostartAgentService>(
                platform::AutostartAgentService::forPlistName(plistName));
        },
        .identity = &LaunchAgentRegistration::identity,
        .defaults = &platform::UserDefaults::standard,
    };
}

void LaunchAgentRegistration::registerIfNeeded() {
    registerIfNeeded(System::running());
}

void LaunchAgentRegistration::registerIfNeeded(const System& system) {
    // Checked before the service or defaults are touched, so a sandboxed process reads and writes
    // nothing.
    if (system.isSandboxed()) {
        logger().debug("Skipping launch-agent registration: this process is sandboxed.");
        return;
    }
    const auto service = system.agentService(ServiceConstants::launchAgentPlistName);
    const std::string identity = system.identity();
    auto defaults = system.defaults();
    // Skipping needs both an enabled agent and a stored identity equal to the current one. A
    // missing key, or a different version, folder or hash, falls through to re-registration.
    if (service->status() == LaunchAgentStatus::enabled) {
        const auto stored = defaults.string(lastRegisteredIdentityKey);
        if (stored && *stored == identity) {
            logger().debug("Launch agent already registered for %{public}s.", identity);
            return;
        }
    }
    // The status is asked again. An agent that is not enabled goes straight to registration
    // without an unregister step.
    if (service->status() == LaunchAgentStatus::enabled) {
        unregisterStaleAgent(*service);
    }
    registerAgent(*service, identity, defaults);
}

bool LaunchAgentRegistration::isSandboxed() {
    return platform::isSandboxedProcess();
}

std::optional<std::string> LaunchAgentRegistration::codeSigningUniqueHash() {
    const auto executable = platform::runningExecutablePath();
    if (!executable) {
        return std::nullopt;
    }
    const auto digest = platform::fileSHA256(*executable);
    if (!digest) {
        return std::nullopt;
    }
    // Failing to locate or read the executable yields nullopt, which `identity` renders as
    // "unsigned".
    return lowercaseHex(*digest);
}

std::string LaunchAgentRegistration::lowercaseHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High nibble first: byte 0xA7 gives 'a' (10) then '7', so a 32-byte digest becomes 64
        // characters.
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::string LaunchAgentRegistration::identity() {
    const auto executable = platform::runningExecutablePath();
    // When the executable path is unknown, the folder part is empty and the identity keeps both
    // separating spaces.
    const std::string bundlePath = executable ? executable->parent_path().string() : std::string();
    return versionText() + " " + bundlePath + " " + codeSigningUniqueHash().value_or("unsigned");
}

void LaunchAgentRegistration::unregisterStaleAgent(platform::LaunchAgentService& service) {
    // A failure is only logged; the caller goes on to register regardless.
    if (const auto removed = service.unregisterAgent(); removed) {
        logger().info("Unregistered a stale launch agent before re-registering.");
    } else {
        logger().error("Failed to unregister the stale launch agent: %{public}@", removed.error());
    }
}

void LaunchAgentRegistration::registerAgent(platform::LaunchAgentService& service, const std::string& identity,
                                            platform::UserDefaults& defaults) {
    // When registering fails, nothing is written to defaults. The next launch then compares
    // against the old identity and tries again.
    if (const auto registered = service.registerAgent(); !registered) {
        logger().error("Failed to register the launch agent: %{public}@", registered.error());
        return;
    }
    // The identity is stored only after a successful registration. A failed store is logged, and
    // the build key is still removed afterwards.
    if (const auto stored = defaults.set(lastRegisteredIdentityKey, identity); !stored) {
        logger().error("Failed to record the launch agent's identity: %{public}@", stored.error());
    }
    if (const auto removed = defaults.remove(lastRegisteredBuildKey); !removed) {
        logger().error("Failed to record the launch agent's identity: %{public}@", removed.error());
    }
    logger().info("Registered launch agent (%{public}s) for %{public}s.", ServiceConstants::launchAgentPlistName,
                  identity);
}

}  // namespace orvanta
