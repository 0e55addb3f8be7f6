#pragma once
// Why the endpoint could not start, in the sentence the user reads.

#include <string>
#include <system_error>
#include <variant>

namespace orvanta {

struct MCPHTTPServerError {
    struct PortUnavailable {
        int port = 0;
        friend bool operator==(const PortUnavailable&, const PortUnavailable&) = default;
    };
    struct BindFailed {
        std::string description;
        friend bool operator==(const BindFailed&, const BindFailed&) = default;
    };
    struct AlreadyRunning {
        friend bool operator==(const AlreadyRunning&, const AlreadyRunning&) = default;
    };

    std::variant<PortUnavailable, BindFailed, AlreadyRunning> value;

    [[nodiscard]] static MCPHTTPServerError portUnavailable(int port) { return {PortUnavailable{port}}; }
    [[nodiscard]] static MCPHTTPServerError bindFailed(std::string description) {
        return {BindFailed{std::move(description)}};
    }
    [[nodiscard]] static MCPHTTPServerError alreadyRunning() { return {AlreadyRunning{}}; }

    // Address in use is the one failure worth a second port; every other
    // failure keeps the system's description.
    [[nodiscard]] static MCPHTTPServerError fromBindError(std::error_code error, int port);

    [[nodiscard]] std::string errorDescription() const;

    friend bool operator==(const MCPHTTPServerError&, const MCPHTTPServerError&) = default;
};

}  // namespace orvanta
