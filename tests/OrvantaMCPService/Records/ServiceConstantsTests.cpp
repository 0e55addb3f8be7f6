/*
 * Checks the fixed service constants and two helpers that build on them. Ports are validated
 * across the whole int64 range, and the service names come from the build identity. The peer
 * code-signing requirement text and MCPHTTPEndpoint's URL and equality are checked as well.
 */
#include "OrvantaMCPService/Records/MCPHTTPEndpoint.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

// Only 1 to 65535 pass. 2^32 and 2^32+1 are included because cutting them to 32 bits would give 0
// and 1, so they must still be rejected.
TEST(ServiceConstantsTest, PortsAreValidFromOneTo65535) {
    const struct {
        std::int64_t port;
        bool valid;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), false},
        {-1, false},
        {0, false},
        {1, true},
        {8723, true},
        {65535, true},
        {65536, false},
        {std::int64_t{1} << 32, false},
        {(std::int64_t{1} << 32) + 1, false},
        {std::numeric_limits<std::int64_t>::max(), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.port);
        EXPECT_EQ(ServiceConstants::isValidPort(testCase.port), testCase.valid);
    }
}

// The service and plist names are the build's bundle identifier with fixed suffixes appended.
TEST(ServiceConstantsTest, NamesDeriveFromTheBuildIdentity) {
    EXPECT_EQ(ServiceConstants::appBundleIdentifier, platform::build::bundleIdentifier);
    EXPECT_EQ(ServiceConstants::teamIdentifier, platform::build::teamIdentifier);
    EXPECT_EQ(ServiceConstants::machServiceName, std::string(platform::build::bundleIdentifier) + ".MCPService");
    EXPECT_EQ(ServiceConstants::launchAgentPlistName,
              std::string(platform::build::bundleIdentifier) + ".MCPService.plist");
    EXPECT_EQ(ServiceConstants::defaultHTTPPort, 8723);
    EXPECT_EQ(ServiceConstants::defaultHTTPHost, "127.0.0.1");
    EXPECT_EQ(ServiceConstants::endpointPath, "/mcp");
}

// The team and identifier are each placed in double quotes inside the requirement. The service
// constant is that text built from the build's own team and bundle identifiers.
TEST(ServiceConstantsTest, PeerRequirementQuotesTeamAndIdentifier) {
    EXPECT_EQ(platform::codeSigningRequirement("ABCDE12345", "com.example.App"),
              "anchor apple generic and (certificate leaf[subject.OU] = \"ABCDE12345\" or "
              "((certificate leaf[field.1.2.840.113635.100.6.1.9] exists or "
              "certificate leaf[field.1.2.840.113635.100.6.1.25.1] exists) and identifier \"com.example.App\"))");
    EXPECT_EQ(ServiceConstants::peerCodeSigningRequirement,
              platform::codeSigningRequirement(ServiceConstants::teamIdentifier, ServiceConstants::appBundleIdentifier));
}

// urlString joins scheme, host, port and path with no escaping or bracketing. An IPv6 host and a
// path with a space appear verbatim, and an empty path leaves nothing after the port.
TEST(MCPHTTPEndpointTest, URLIsWrittenAsItStands) {
    const struct {
        MCPHTTPEndpoint endpoint;
        std::string_view url;
    } cases[] = {
        {{"127.0.0.1", 8723, "/mcp"}, "http://127.0.0.1:8723/mcp"},
        {{"127.0.0.1", 80, "/mcp"}, "http://127.0.0.1:80/mcp"},
        {{"::1", 9000, "/mcp"}, "http://::1:9000/mcp"},
        {{"localhost", 1, "/a b?c"}, "http://localhost:1/a b?c"},
        {{"h", 65535, ""}, "http://h:65535"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.url);
        EXPECT_EQ(testCase.endpoint.urlString(), testCase.url);
    }
}

// Every field takes part in equality, down to a trailing slash on the path.
TEST(MCPHTTPEndpointTest, EqualityCoversEveryField) {
    const MCPHTTPEndpoint endpoint{"127.0.0.1", 8723, "/mcp"};
    EXPECT_EQ(endpoint, (MCPHTTPEndpoint{"127.0.0.1", 8723, "/mcp"}));
    EXPECT_NE(endpoint, (MCPHTTPEndpoint{"127.0.0.2", 8723, "/mcp"}));
    EXPECT_NE(endpoint, (MCPHTTPEndpoint{"127.0.0.1", 8724, "/mcp"}));
    EXPECT_NE(endpoint, (MCPHTTPEndpoint{"127.0.0.1", 8723, "/mcp/"}));
}

}  // namespace
}  // namespace orvanta
