/*
 * Gives each LaunchAgentStatus its enumerator's own spelling, for log lines.
 */
#include "platform/LaunchAgentService.h"

namespace orvanta::platform {

std::string_view statusName(LaunchAgentStatus status) {
    switch (status) {
    case LaunchAgentStatus::notRegistered: return "notRegistered";
    case LaunchAgentStatus::enabled: return "enabled";
    case LaunchAgentStatus::requiresApproval: return "requiresApproval";
    case LaunchAgentStatus::notFound: return "notFound";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "unknown";
}

}  // namespace orvanta::platform
