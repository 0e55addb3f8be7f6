/*
 * Tests the build-run list tool. It trims appID and workflowID, treating blank or null as absent,
 * reads dateRange with today as the default, and asks the companion for runs. The reply's runs are
 * counted into totalCount and then cut to limit, while per-workflow failures pass through whole.
 * The report is JSON text with sorted keys. Arguments are checked in the order app, workflow,
 * limit, range, and each mistake is refused before any request.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrvantaMCPHost/Tools/ListRunsTool.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using Range = ServiceBuildRunDateRange;
using testing::bareRun;
using testing::FakeProviders;
using testing::fullRun;
using testing::RunsRequest;
using testing::runToCompletion;

class ListRunsToolTest : public ::testing::Test {
protected:
    ToolResult call(json arguments) { return runToCompletion(tool.call(std::move(arguments))); }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    ListRunsTool tool{provider};
};

TEST_F(ListRunsToolTest, AsksTheCompanionWithTheTrimmedArgumentsAndTodayByDefault) {
    struct Case {
        const char* label;
        json arguments;
        RunsRequest request;
    };
    // Blank and null ids become absent rather than empty strings. A blank or null dateRange falls
    // back to today, the same as leaving it out.
    const Case cases[] = {
        {"no arguments", json::object(), {std::nullopt, std::nullopt, Range::today}},
        {"app and workflow trimmed", {{"appID", " A1 "}, {"workflowID", "\tW1\n"}}, {"A1", "W1", Range::today}},
        {"blank ids are absent", {{"appID", "  "}, {"workflowID", nullptr}}, {std::nullopt, std::nullopt, Range::today}},
        {"range trimmed", {{"dateRange", " lastWeek "}}, {std::nullopt, std::nullopt, Range::lastWeek}},
        {"range of blanks", {{"dateRange", "   "}}, {std::nullopt, std::nullopt, Range::today}},
        {"range null", {{"dateRange", nullptr}}, {std::nullopt, std::nullopt, Range::today}},
        {"last month", {{"dateRange", "lastMonth"}}, {std::nullopt, std::nullopt, Range::lastMonth}},
        {"last three months", {{"dateRange", "lastThreeMonths"}}, {std::nullopt, std::nullopt, Range::lastThreeMonths}},
        {"last year", {{"dateRange", "lastYear"}}, {std::nullopt, std::nullopt, Range::lastYear}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared so that each case's log holds exactly the one request it made.
        provider->runsRequests.clear();
        EXPECT_FALSE(call(c.arguments).isError);
        EXPECT_EQ(provider->runsRequests, std::vector<RunsRequest>{c.request});
    }
}

TEST_F(ListRunsToolTest, RefusesBadArgumentsInTheOrderAppWorkflowLimitRange) {
    // Shared by the cases where dateRange is a string that names no range. Matching is
    // case-sensitive, so "LastWeek" is refused.
    const char* rangeSentence = "dateRange must be one of today, lastWeek, lastMonth, lastThreeMonths, lastYear.";
    struct Case {
        const char* label;
        json arguments;
        const char* sentence;
    };
    // With both limit 0 and a bad range, limit is the error reported, even though dateRange comes
    // first among the object's keys.
    const Case cases[] = {
        {"range in another letter case", {{"dateRange", "LastWeek"}}, rangeSentence},
        {"range that names no case", {{"dateRange", "week"}}, rangeSentence},
        {"range as a number", {{"dateRange", 7}}, "dateRange must be a string."},
        {"app before range", {{"appID", 5}, {"dateRange", "week"}}, "appID must be a string."},
        {"workflow before limit", {{"workflowID", true}, {"limit", 0}}, "workflowID must be a string."},
        {"limit before range, as read", {{"dateRange", "week"}, {"limit", 0}}, "limit must be a whole number of 1 or more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.arguments), ToolResult::failure(c.sentence));
    }
    // Every refusal happens before the provider sees a request.
    EXPECT_EQ(provider->requestCount(), 0u);
}

TEST_F(ListRunsToolTest, CountsEveryRunAndCutsToTheLimitKeepingFailuresWhole) {
    ServiceBuildRunList list;
    // Twelve runs, R1 to R12, so each kept slice can be checked by its first and last runID.
    for (int index = 1; index <= 12; ++index) {
        list.runs.push_back(bareRun("R" + std::to_string(index)));
    }
    list.failures = {{"A1", "Sample", "W2", "Nightly", "First."}, {"A2", "Other", "W3", "Beta", "Second."}};
    provider->runsReply = list;
    struct Case {
        json arguments;
        std::size_t reported;
    };
    // Limits 5 and 1 keep runs from the front, while no limit or 99 keeps all 12. totalCount stays
    // 12 and both failures come through in order every time.
    for (const Case& c : {Case{{{"limit", 5}}, 5}, Case{{{"limit", 1}}, 1}, Case{json::object(), 12}, Case{{{"limit", 99}}, 12}}) {
        SCOPED_TRACE(c.arguments.dump());
        ToolResult result = call(c.arguments);
        const json report = *testing::structuredContent(result);
        ASSERT_EQ(report.at("runs").size(), c.reported);
        EXPECT_EQ(report.at("runs").front().at("runID"), "R1");
        EXPECT_EQ(report.at("runs").back().at("runID"), "R" + std::to_string(c.reported));
        EXPECT_EQ(report.at("totalCount"), 12);
        ASSERT_EQ(report.at("failures").size(), 2u);
        EXPECT_EQ(report.at("failures")[1].at("message"), "Second.");
    }
}

TEST_F(ListRunsToolTest, WritesRunsByteForByte) {
    struct Case {
        const char* label;
        ServiceBuildRunList list;
        const char* text;
    };
    // An empty failures list is left out rather than written as an empty array. Runs are always
    // written, even when empty. The full run's durationSeconds of 675 matches the 11 minutes 15
    // seconds between 08:30:00 and 08:41:15.
    const Case cases[] = {
        {"nothing found", {}, R"({"runs":[],"totalCount":0})"},
        {"a bare run", {{bareRun("R2")}, {}},
         R"({"runs":[{"appID":"A1","appName":"Sample","id":"A1/W1/R2","isComplete":false,"runID":"R2",)"
         R"("workflowID":"W1","workflowName":"Release"}],"totalCount":1})"},
        {"a full run", {{fullRun()}, {}},
         R"({"runs":[{"appID":"A1","appName":"Sample","branch":"main","commitMessage":"Example message.",)"
         R"("commitSHA":"0a1b2c3","durationSeconds":675,"finishedDate":"2025-06-02T08:41:15Z","id":"A1/W1/R1",)"
         R"("isComplete":true,"number":42,"pullRequestID":"P1","runID":"R1","startReason":"PULL_REQUEST_UPDATE",)"
         R"("startedDate":"2025-06-02T08:30:00Z","status":"SUCCEEDED","workflowID":"W1","workflowName":"Release"}],)"
         R"("totalCount":1})"},
        {"only a failure", {{}, {{"A1", "Sample", "W2", "Nightly", "Example message."}}},
         R"({"failures":[{"appID":"A1","appName":"Sample","message":"Example message.","workflowID":"W2",)"
         R"("workflowName":"Nightly"}],"runs":[],"totalCount":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        provider->runsReply = c.list;
        EXPECT_EQ(call(json::object()).text, c.text);
    }
}

TEST_F(ListRunsToolTest, ProviderAndEncodingFailuresAreFailureResults) {
    // An unavailable companion yields the same reachability failure as the other tools.
    provider->runsReply = unexpected(testing::appUnavailable());
    EXPECT_EQ(call(json::object()), ToolResult::failure("Orvanta isn't reachable: Orvanta isn't running"));

    ServiceBuildRun run = fullRun();
    // NaN has no JSON form, so encoding fails, and the message names both the value and the path
    // runs[0].durationSeconds.
    run.durationSeconds = std::nan("");
    provider->runsReply = ServiceBuildRunList{{run}, {}};
    EXPECT_EQ(call(json::object()),
              ToolResult::failure("Unable to encode the number nan at \"runs[0].durationSeconds\": JSON has no value "
                                  "for a number that is not finite."));

    // A run id ending in the byte 0xFF can't be valid UTF-8, so the text encoding of the list
    // fails.
    provider->runsReply = ServiceBuildRunList{{bareRun("R\xFF")}, {}};
    EXPECT_EQ(call(json::object()), ToolResult::failure("The build run list could not be encoded as text."));
}

}  // namespace
}  // namespace orvanta
