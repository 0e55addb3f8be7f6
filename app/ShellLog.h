#pragma once
// The log of the application shell itself: start-up, the tray coming and
// going, and the status row while no menu can show it.

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta {

// The shell log's category, also that of the line which says why the
// process ended early (WindowSystem.h).
inline constexpr const char* shellLogCategory = "OrvantaMCPServerApp";

[[nodiscard]] inline const platform::Logger& shellLog() {
    static const platform::Logger instance(platform::build::serverBundleIdentifier, shellLogCategory);
    return instance;
}

}  // namespace orvanta
