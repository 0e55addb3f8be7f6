/*
 * Checks the user-facing text, equality and bind-error mapping of the HTTP server's error type,
 * and the version string a session server reports from the main bundle's info dictionary. The
 * table cases run under SCOPED_TRACE, so a failure names its row. The version cases swap in the
 * bundle info for one row at a time through a scoped override.
 */
#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <cerrno>
#include <future>
#include <system_error>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerError.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "platform/InfoDictionary.h"

namespace orvanta {
namespace {

TEST(MCPHTTPServerError, DescribesEveryCaseInTheUsersSentence) {
    struct Case {
        MCPHTTPServerError error;
        const char* expected;
    };
    const Case cases[] = {
        {MCPHTTPServerError::portUnavailable(8723), "Port 8723 is already in use by another process."},
        {MCPHTTPServerError::bindFailed("Permission denied"), "The MCP HTTP server could not start: Permission denied"},
        {MCPHTTPServerError::bindFailed(""), "The MCP HTTP server could not start: "},
        {MCPHTTPServerError::alreadyRunning(), "The MCP HTTP server is already running."},
    };
    for (const auto& c : cases) {
        // Labelling each failure with its expected sentence means a failing row can be found
        // without counting rows.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.error.errorDescription(), c.expected);
    }
}

TEST(MCPHTTPServerError, ComparesCaseAndValue) {
    EXPECT_EQ(MCPHTTPServerError::portUnavailable(9000), MCPHTTPServerError::portUnavailable(9000));
    EXPECT_NE(MCPHTTPServerError::portUnavailable(9000), MCPHTTPServerError::portUnavailable(8723));
    EXPECT_NE(MCPHTTPServerError::portUnavailable(9000), MCPHTTPServerError::alreadyRunning());
    // Two bindFailed errors with different texts must differ, so equality compares the carried
    // text and not only the case.
    EXPECT_NE(MCPHTTPServerError::bindFailed("a"), MCPHTTPServerError::bindFailed("b"));
}

TEST(MCPHTTPServerError, OnlyAddressInUseMeansThePortIsUnavailable) {
    EXPECT_EQ(MCPHTTPServerError::fromBindError(asio::error::address_in_use, 9000),
              MCPHTTPServerError::portUnavailable(9000));
    EXPECT_EQ(MCPHTTPServerError::fromBindError(std::error_code(EADDRINUSE, std::system_category()), 8723),
              MCPHTTPServerError::portUnavailable(8723));

    // This is the same number as EADDRINUSE but in the future category. The mapping must check the
    // category as well as the value, so this falls to bindFailed with that category's message.
    const std::error_code otherCategory(EADDRINUSE, std::future_category());
    EXPECT_EQ(MCPHTTPServerError::fromBindError(otherCategory, 9000), MCPHTTPServerError::bindFailed(otherCategory.message()));
    const std::error_code denied(EACCES, std::system_category());
    EXPECT_EQ(MCPHTTPServerError::fromBindError(denied, 80), MCPHTTPServerError::bindFailed(denied.message()));
    // EADDRNOTAVAIL also concerns the address, yet only address-in-use maps to portUnavailable.
    // Every other code is wrapped in the bind-failure sentence.
    const std::error_code unavailable(EADDRNOTAVAIL, std::system_category());
    EXPECT_EQ(MCPHTTPServerError::fromBindError(unavailable, 9000).errorDescription(),
              "The MCP HTTP server could not start: " + unavailable.message());
}

TEST(SessionServerVersion, IsTheShortVersionTextOrZero) {
    struct Case {
        const char* name;
        nlohmann::json info;
        const char* expected;
    };
    // Only a string under CFBundleShortVersionString counts. A numeric value, another key or no
    // dictionary at all each give "0".
    const Case cases[] = {
        {"text", {{"CFBundleShortVersionString", "1.4.2"}}, "1.4.2"},
        {"missing", {{"CFBundleVersion", "7"}}, "0"},
        {"number", {{"CFBundleShortVersionString", 1.4}}, "0"},
        {"no dictionary", nullptr, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scoped info replaces the main bundle's dictionary for this row only, so rows cannot
        // leak into each other.
        const platform::ScopedMainBundleInfo info(c.info);
        EXPECT_EQ(serverVersion(), c.expected);
    }
}

}  // namespace
}  // namespace orvanta
