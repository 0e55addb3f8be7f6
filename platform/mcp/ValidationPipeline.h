#pragma once
// The checks every request of a session passes, in order: host and origin,
// accept, content type (POST), protocol version and session.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta::platform::mcp {

// Supported protocol versions, latest first in string order.
[[nodiscard]] const std::vector<std::string>& supportedProtocolVersions();
[[nodiscard]] const std::string& latestProtocolVersion();

// Views of what the caller holds for the length of one validate().
struct ValidationContext {
    std::string_view method;  // upper-cased
    std::optional<std::string_view> sessionID;  // the transport's
    bool isInitializeRequest = false;
};

class ValidationPipeline {
public:
    // Host and origin must name the loopback forms with this port.
    [[nodiscard]] static ValidationPipeline loopback(int port);

    // The first refusal, or nothing when the request passes.
    [[nodiscard]] std::optional<TransportAnswer> validate(const TransportRequest& request,
                                                          const ValidationContext& context) const;

private:
    // The loopback forms of host and origin with the port, written once.
    std::vector<std::string> hosts_;
    std::vector<std::string> origins_;
};

}  // namespace orvanta::platform::mcp
