/*
 * Checks that a StatusLog made over an MCPServerStatusModel writes the model's status row to the
 * platform log once when it is made, and again each time that row changes while the log lives.
 * Each case prepares the model before the log exists, changes it while the log lives, then changes
 * it once more after the log is gone. A LogCapture collects the records, which lines() reduces to
 * level and message. An endpoint is written at info as "Listening on URL" and a failure at error
 * as its own text. The starting state, a repeated row and connection counts write nothing.
 */
#include "app/StatusLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace orvanta {
namespace {

using platform::LogLevel;

// Holds only the level and message of a record, so that the defaulted == lets EXPECT_EQ compare
// whole vectors of them.
struct Line {
    LogLevel level;
    std::string message;
    friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> lines(const platform::LogCapture& capture) {
    std::vector<Line> result;
    for (const auto& record : capture.records()) {
        result.push_back({record.level, record.message});
    }
    return result;
}

// The endpoint controller's writes: a bind that succeeds, one that fails.
void listening(MCPServerStatusModel& model, const std::string& url) {
    // The endpoint is set before the failure is cleared, and the endpoint row wins over a failure,
    // so moving from a failure writes only the listening line.
    model.setEndpoint(url);
    model.setEndpointFailure(std::nullopt);
}
void failed(MCPServerStatusModel& model, const std::string& failure) {
    // Clearing the endpoint first passes through the starting state, which the log does not write,
    // so only the failure's error line appears.
    model.setEndpoint(std::nullopt);
    model.setEndpointFailure(failure);
}

const std::string url = "http://127.0.0.1:8723/mcp";
const std::string moved = "http://127.0.0.1:9100/mcp";
const std::string inUse = "Port 8723 is already in use by another process.";

TEST(StatusLogTest, WritesTheStatusRowNowAndAtEachChangeButNotStartingNorTheCount) {
    const struct {
        const char* name;
        std::function<void(MCPServerStatusModel&)> before;  // before the log is made
        std::function<void(MCPServerStatusModel&)> after;   // while it lives
        std::vector<Line> expected;
    } cases[] = {
        {"starting, then listening", [](auto&) {}, [](auto& model) { listening(model, url); },
         {{LogLevel::info, "Listening on " + url}}},
        {"listening already", [](auto& model) { listening(model, url); }, [](auto&) {},
         {{LogLevel::info, "Listening on " + url}}},
        {"the start failed", [](auto&) {}, [](auto& model) { failed(model, inUse); }, {{LogLevel::error, inUse}}},
        {"the start had failed already", [](auto& model) { failed(model, inUse); }, [](auto&) {},
         {{LogLevel::error, inUse}}},
        {"a move, a failed move, a move back",
         [](auto& model) { listening(model, url); },
         [](auto& model) {
             listening(model, moved);
             failed(model, inUse);
             listening(model, url);
         },
         {{LogLevel::info, "Listening on " + url},
          {LogLevel::info, "Listening on " + moved},
          {LogLevel::error, inUse},
          {LogLevel::info, "Listening on " + url}}},
        {"the same status again, and companions coming and going",
         [](auto& model) { listening(model, url); },
         [](auto& model) {
             model.setActiveConnections(1);
             // While an endpoint is set its row is what shows, so this failure and its clearing
             // leave the row unchanged and write nothing.
             model.setEndpointFailure("stale");  // the endpoint still shows
             model.setEndpointFailure(std::nullopt);
             model.setActiveConnections(0);
         },
         {{LogLevel::info, "Listening on " + url}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        MCPServerStatusModel model;
        testCase.before(model);
        // The capture starts after the setup, so the records are only the log's.
        platform::LogCapture capture;
        {
            StatusLog log(model);
            testCase.after(model);
        }
        // This change comes after the log is destroyed, and the expected lines never include it,
        // so a destroyed log must stop writing.
        listening(model, "http://127.0.0.1:1/mcp");  // after the log has gone
        EXPECT_EQ(lines(capture), testCase.expected);
    }
}

// Each new log writes the current row when it is made, even though the model has not changed
// between the two logs.
TEST(StatusLogTest, AFreshLogWritesTheStatusAgain) {
    MCPServerStatusModel model;
    listening(model, url);
    platform::LogCapture capture;
    { StatusLog first(model); }
    { StatusLog second(model); }
    EXPECT_EQ(lines(capture), (std::vector<Line>{{LogLevel::info, "Listening on " + url},
                                                 {LogLevel::info, "Listening on " + url}}));
}

}  // namespace
}  // namespace orvanta
