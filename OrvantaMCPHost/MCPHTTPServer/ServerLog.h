#pragma once
// The endpoint's logger: the server application's subsystem, category
// "MCPHTTPServer".

#include "platform/Log.h"

namespace orvanta {

[[nodiscard]] const platform::Logger& serverLog();

}  // namespace orvanta
