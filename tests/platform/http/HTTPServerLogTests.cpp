/*
 * Tests the server log: a flood of accept failures is rate-limited, and a dropped or timed-out
 * connection is reported once, with level, category and message read back through LogCapture.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/http/HTTPServerLog.h"

namespace orvanta::platform::http {
namespace {

TEST(HTTPServerLogTests, AFloodOfAcceptFailuresIsLoggedOnceAMinute) {
    LogCapture capture;
    HTTPServerLog log;
    const auto outOfDescriptors = std::error_code(EMFILE, std::generic_category());
    // A hundred failures in a row give one record.
    for (int attempt = 0; attempt < 100; ++attempt) {
        log.acceptFailed(outOfDescriptors);
    }
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].category, "HTTPServer");
    EXPECT_EQ(records[0].message,
              "Accepting a connection failed: " + outOfDescriptors.message() + " (0 more since the last report)");
}

TEST(HTTPServerLogTests, AConnectionDroppedForAFailureOrADeadlineIsLoggedOnce) {
    LogCapture capture;
    // The message uses the exception's text after the given wording.
    HTTPServerLog::connectionFailed("its request handler", std::make_exception_ptr(std::runtime_error("boom")));
    HTTPServerLog::deadlinePassed("idle");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].message, "A connection was dropped: its request handler threw boom");
    // A deadline closing a connection is logged at debug level, a failure at error level.
    EXPECT_EQ(records[1].level, LogLevel::debug);
    EXPECT_EQ(records[1].message, "A connection was closed: its idle deadline passed");
}

}  // namespace
}  // namespace orvanta::platform::http
