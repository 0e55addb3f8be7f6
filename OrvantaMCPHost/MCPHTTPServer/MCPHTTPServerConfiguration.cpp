/*
 * Resolves the endpoint's port from the environment or stored user defaults, builds a
 * configuration around it, and stores a moved port back. fromEnvironment takes resolvedPort's
 * answer, falls back to defaultPort and hands the result to forPort. storePort writes or clears
 * the same defaults key that resolvedPort reads, and parseDecimalInteger screens the environment
 * value.
 */
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"

#include <limits>

#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/UserDefaults.h"

namespace orvanta {

namespace {

// Seconds; forPort gives every configuration this idle session lifetime.
constexpr double defaultSessionTimeout = 3600.0;

}  // namespace

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    bool negative = false;
    // Only one sign is taken: "+-5" leaves "-5", whose '-' then fails the digit check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A bare sign or an empty text is not a number.
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulate towards the sign so that INT64_MIN itself parses.
    std::int64_t value = 0;
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        if (negative) {
            // Checks before multiplying that value*10 - digit stays at or above min. For
            // "-9223372036854775808" the last step has value -922337203685477580 and digit 8, and
            // (min+8)/10 equals value, so it passes and lands exactly on min.
            if (value < (min + digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 - digit;
        } else {
            // The mirror check: "9223372036854775808" reaches value 922337203685477580 with digit
            // 8, which is above (max-8)/10 = 922337203685477579, so it is refused.
            if (value > (max - digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

std::optional<int> MCPHTTPServerConfiguration::resolvedPort(
    const std::map<std::string, std::string>& environment, const platform::UserDefaults& defaults) {
    if (auto found = environment.find(std::string(portEnvironmentVariable)); found != environment.end()) {
        // An unparsable or out-of-range variable is ignored and falls through to the stored port
        // rather than failing.
        if (auto value = parseDecimalInteger(found->second); value && ServiceConstants::isValidPort(*value)) {
            return static_cast<int>(*value);
        }
    }
    if (const std::int64_t stored = defaults.integer(portDefaultsKey); ServiceConstants::isValidPort(stored)) {
        return static_cast<int>(stored);
    }
    return std::nullopt;
}

MCPHTTPServerConfiguration MCPHTTPServerConfiguration::fromEnvironment(
    const std::map<std::string, std::string>& environment, const platform::UserDefaults& defaults) {
    return forPort(resolvedPort(environment, defaults).value_or(defaultPort));
}

MCPHTTPServerConfiguration MCPHTTPServerConfiguration::forPort(int port) {
    return MCPHTTPServerConfiguration{
        .host = std::string(ServiceConstants::defaultHTTPHost),
        .port = port,
        .fallbackPort = defaultPort,
        .path = std::string(ServiceConstants::endpointPath),
        .sessionTimeout = defaultSessionTimeout,
        .sseRetryInterval = std::nullopt,
        .stopGracePeriod = defaultStopGracePeriod,
    };
}

void MCPHTTPServerConfiguration::storePort(std::optional<int> port, platform::UserDefaults& defaults) {
    // Only a present, valid, non-default port is written; anything else removes the key.
    const bool keep = port && *port != defaultPort && ServiceConstants::isValidPort(*port);
    const auto written = keep ? defaults.set(portDefaultsKey, *port) : defaults.remove(portDefaultsKey);
    if (!written) {
        // Not fatal for the endpoint, but the user would lose the moved port.
        serverLog().error("Could not store the endpoint port: %{public}s", written.error());
    }
}

}  // namespace orvanta
