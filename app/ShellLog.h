#pragma once
// The log of the application shell itself: start-up, the tray coming and
// going, and the status row while no menu can show it.

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta {

[[nodiscard]] inline const platform::Logger& shellLog() {
    static const platform::Logger instance(platform::build::serverBundleIdentifier, "OrvantaMCPServerApp");
    return instance;
}

}  // namespace orvanta
