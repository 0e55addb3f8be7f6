#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPHost/MCPHTTPServer/ProcessEnvironment.h"
#include "platform/UserDefaults.h"

namespace orvanta {
namespace {

// User defaults in a fresh file of their own.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("endpoint-configuration-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    [[nodiscard]] platform::UserDefaults defaults() const { return platform::UserDefaults(folder_ / "defaults.json"); }

    std::filesystem::path folder_;
};

using Environment = std::map<std::string, std::string>;

TEST_F(ConfigurationTest, PortComesFromTheEnvironmentThenTheStoredPortThenTheDefault) {
    struct Case {
        std::optional<std::string> environmentValue;
        std::optional<std::int64_t> stored;
        int expectedPort;
    };
    const Case cases[] = {
        {"9000", 9100, 9000},
        {"+9000", std::nullopt, 9000},
        {"009000", std::nullopt, 9000},
        {"65535", std::nullopt, 65535},
        {"1", std::nullopt, 1},
        {"0", 9100, 9100},
        {"-1", 9100, 9100},
        {"-0", 9100, 9100},
        {"65536", 9100, 9100},
        {"99999999999999999999", 9100, 9100},
        {"9223372036854775808", 9100, 9100},
        {"+", 9100, 9100},
        {"-", std::nullopt, 8723},
        {" 9000", 9100, 9100},
        {"9000 ", 9100, 9100},
        {"9000\n", 9100, 9100},
        {"0x2328", 9100, 9100},
        {"9000a", 9100, 9100},
        {"9,000", std::nullopt, 8723},
        {"", 9100, 9100},
        {"", std::nullopt, 8723},
        {"0", std::nullopt, 8723},
        {std::nullopt, 9100, 9100},
        {std::nullopt, 70000, 8723},
        {std::nullopt, 0, 8723},
        {std::nullopt, -5, 8723},
        {std::nullopt, std::nullopt, 8723},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "environment " << (c.environmentValue ? "\"" + *c.environmentValue + "\"" : "absent")
                                          << ", stored " << (c.stored ? std::to_string(*c.stored) : "nothing"));
        auto store = defaults();
        if (c.stored) {
            ASSERT_TRUE(store.set(MCPHTTPServerConfiguration::portDefaultsKey, *c.stored));
        } else {
            ASSERT_TRUE(store.remove(MCPHTTPServerConfiguration::portDefaultsKey));
        }
        Environment environment{{"HOME", "/nowhere"}};
        if (c.environmentValue) {
            environment["ORVANTA_MCP_PORT"] = *c.environmentValue;
        }

        const auto configuration = MCPHTTPServerConfiguration::fromEnvironment(environment, store);

        EXPECT_EQ(configuration.port, c.expectedPort);
        EXPECT_EQ(configuration.fallbackPort, 8723);
        EXPECT_EQ(configuration.host, "127.0.0.1");
        EXPECT_EQ(configuration.path, "/mcp");
        EXPECT_EQ(configuration.sessionTimeout, 3600.0);
        EXPECT_FALSE(configuration.sseRetryInterval.has_value());
        const auto resolved = MCPHTTPServerConfiguration::resolvedPort(environment, store);
        EXPECT_EQ(resolved.value_or(8723), c.expectedPort);
    }
}

TEST_F(ConfigurationTest, ResolvedPortIsAbsentWithoutAnyUsableSource) {
    EXPECT_EQ(MCPHTTPServerConfiguration::resolvedPort({}, defaults()), std::nullopt);
    EXPECT_EQ(MCPHTTPServerConfiguration::resolvedPort({{"ORVANTA_MCP_PORT", "abc"}}, defaults()), std::nullopt);
    // Another variable's value is no port.
    EXPECT_EQ(MCPHTTPServerConfiguration::resolvedPort({{"ORVANTA_MCP_PORTS", "9000"}}, defaults()), std::nullopt);
}

// A damaged settings file gives the default port and stays as it was: only a
// later write keeps it aside (see the user defaults' own tests).
TEST_F(ConfigurationTest, ADamagedSettingsFileGivesTheDefaultPortAndIsLeftAlone) {
    const std::string stored = R"({"MCPHTTPServerPort": 9100})";
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // nothing: a folder where the file should be
    };
    const Case cases[] = {
        {"truncated", stored.substr(0, stored.size() / 2)},
        {"corrupted", "\x01\xff{not json at all"},
        {"empty", ""},
        {"not an object", "[9100]"},
        {"unreadable", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = defaults().file();
        std::filesystem::remove_all(file);
        if (c.contents) {
            std::ofstream(file, std::ios::binary) << *c.contents;
        } else {
            std::filesystem::create_directory(file);
        }

        EXPECT_EQ(MCPHTTPServerConfiguration::fromEnvironment({}, defaults()).port, 8723);

        if (c.contents) {
            std::ifstream read(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), *c.contents);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(file));
        }
    }
}

TEST_F(ConfigurationTest, StorePortKeepsOnlyMovedPorts) {
    struct Case {
        std::optional<int> port;
        std::int64_t expectedStored;  // 0: the key is gone
    };
    const Case cases[] = {
        {9000, 9000}, {1, 1}, {65535, 65535}, {8723, 0}, {std::nullopt, 0}, {0, 0}, {65536, 0}, {-1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "port " << (c.port ? std::to_string(*c.port) : "nothing"));
        auto store = defaults();
        ASSERT_TRUE(store.set(MCPHTTPServerConfiguration::portDefaultsKey, 4242));

        MCPHTTPServerConfiguration::storePort(c.port, store);

        EXPECT_EQ(platform::UserDefaults(store.file()).integer(MCPHTTPServerConfiguration::portDefaultsKey),
                  c.expectedStored);
    }
}

TEST(ConfigurationForPort, TakesAnExplicitPortAsGiven) {
    const auto configuration = MCPHTTPServerConfiguration::forPort(9000);
    EXPECT_EQ(configuration.port, 9000);
    EXPECT_EQ(configuration.fallbackPort, MCPHTTPServerConfiguration::defaultPort);
    EXPECT_EQ(configuration.host, "127.0.0.1");
    EXPECT_EQ(configuration.path, "/mcp");
    EXPECT_EQ(configuration.sessionTimeout, 3600.0);
    EXPECT_FALSE(configuration.sseRetryInterval);
    EXPECT_EQ(MCPHTTPServerConfiguration::portEnvironmentVariable, "ORVANTA_MCP_PORT");
    EXPECT_EQ(MCPHTTPServerConfiguration::portDefaultsKey, "MCPHTTPServerPort");
}

TEST(DecimalInteger, AcceptsOneSignAndDigitsWithinSixtyFourBits) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+17", 17},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimalInteger(c.text), c.expected);
    }
}

TEST(ProcessEnvironment, ReadsTheEnvironmentAsItIsNow) {
    ASSERT_EQ(::setenv("ORVANTA_ENDPOINT_TEST_VALUE", "a=b", 1), 0);
    const auto environment = processEnvironment();
    ::unsetenv("ORVANTA_ENDPOINT_TEST_VALUE");
    ASSERT_TRUE(environment.contains("ORVANTA_ENDPOINT_TEST_VALUE"));
    EXPECT_EQ(environment.at("ORVANTA_ENDPOINT_TEST_VALUE"), "a=b");
    EXPECT_FALSE(processEnvironment().contains("ORVANTA_ENDPOINT_TEST_VALUE"));
}

}  // namespace
}  // namespace orvanta
