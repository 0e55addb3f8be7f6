#pragma once
// Where one endpoint listens, what it serves, how long idle sessions live and
// how long a stop lets answers under way finish.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {
class UserDefaults;
}

namespace orvanta {

struct MCPHTTPServerConfiguration {
    static constexpr int defaultPort = 8723;
    static constexpr std::string_view portEnvironmentVariable = "ORVANTA_MCP_PORT";
    static constexpr std::string_view portDefaultsKey = "MCPHTTPServerPort";
    static constexpr std::chrono::milliseconds defaultStopGracePeriod{2000};

    std::string host;
    int port = defaultPort;
    int fallbackPort = defaultPort;
    std::string path;
    double sessionTimeout = 3600.0;          // seconds
    std::optional<int> sseRetryInterval;     // milliseconds
    // How long stopping waits for answers still being written (the ends of
    // the streams it finished among them) before it closes their connections.
    // Bounded, so a client that stopped reading cannot hold a stop.
    std::chrono::milliseconds stopGracePeriod = defaultStopGracePeriod;

    // The port from the environment, else the stored one, else the default.
    [[nodiscard]] static MCPHTTPServerConfiguration fromEnvironment(
        const std::map<std::string, std::string>& environment, const platform::UserDefaults& defaults);
    // An explicit port, taken as given: the caller has checked its range.
    [[nodiscard]] static MCPHTTPServerConfiguration forPort(int port);

    // The port the environment or the stored default asks for; unusable
    // values are skipped silently.
    [[nodiscard]] static std::optional<int> resolvedPort(
        const std::map<std::string, std::string>& environment, const platform::UserDefaults& defaults);
    // Remembers a moved port. The default port is never stored, so moving
    // back to it clears an earlier one.
    static void storePort(std::optional<int> port, platform::UserDefaults& defaults);
};

// A strictly decimal integer: one optional sign, then digits only. Nothing
// for anything else, including values that overflow 64 bits.
[[nodiscard]] std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

}  // namespace orvanta
