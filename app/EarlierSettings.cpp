/*
 * Copies the port and the launch-agent identity settings from the earlier settings file into the
 * standard one, then logs how that went; carryOver decides what is copied.
 */
#include "app/EarlierSettings.h"

#include <string_view>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPService/Registration/LaunchAgentRegistration.h"
#include "app/ShellLog.h"
#include "platform/UserDefaults.h"

namespace orvanta {

void carryOverEarlierSettings() {
    // Only these keys are carried; any other earlier setting stays where it is.
    static constexpr std::string_view keys[] = {
        MCPHTTPServerConfiguration::portDefaultsKey,
        LaunchAgentRegistration::lastRegisteredIdentityKey,
        LaunchAgentRegistration::lastRegisteredBuildKey,
    };
    auto defaults = platform::UserDefaults::standard();
    const auto earlier = platform::UserDefaults::previousStandard();
    const auto carried = defaults.carryOver(earlier, keys);
    // An error is logged, true logs the earlier file's path, and false logs nothing.
    if (!carried) {
        shellLog().error("Could not carry over the earlier settings: %{public}s", carried.error());
    } else if (*carried) {
        shellLog().info("Carried over the earlier settings of %{public}s.", earlier.file().string());
    }
}

}  // namespace orvanta
