#pragma once
// A per-user agent that the session starts for the application: what the
// launch-agent registration reads and changes.

#include "platform/Expected.h"

#include <string>
#include <string_view>

namespace orvanta::platform {

enum class LaunchAgentStatus {
    notRegistered,     // no entry
    enabled,           // an entry the session will start
    requiresApproval,  // an entry the user switched off
    notFound,          // the application itself cannot be found
};

[[nodiscard]] std::string_view statusName(LaunchAgentStatus status);

class LaunchAgentService {
public:
    virtual ~LaunchAgentService() = default;

    [[nodiscard]] virtual LaunchAgentStatus status() const = 0;
    // Failures are sentences the log can carry.
    [[nodiscard]] virtual Expected<void, std::string> registerAgent() = 0;
    [[nodiscard]] virtual Expected<void, std::string> unregisterAgent() = 0;
};

}  // namespace orvanta::platform
