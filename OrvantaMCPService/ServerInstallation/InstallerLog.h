#pragma once
// The installer's log: the companion's subsystem, category
// "MCPServerInstallation". Made on first use; safe from any thread.

#include "platform/Log.h"

namespace orvanta {

[[nodiscard]] const platform::Logger& installerLogger();

}  // namespace orvanta
