/*
 * Tests the workflow-list tool. It asks the companion for workflows, optionally for one trimmed
 * app id, keeps those whose name contains the trimmed nameContains text ignoring case, counts the
 * matches into totalCount and then cuts to limit. Per-app failures are never filtered or cut.
 * Output is JSON text with sorted keys, with optional fields written only when present. Bad
 * arguments are refused in the order app, limit, name, before any request.
 */
#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/ListWorkflowsTool.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::FakeProviders;
using testing::runToCompletion;
using testing::workflow;

class ListWorkflowsToolTest : public ::testing::Test {
protected:
    ToolResult call(json arguments) { return runToCompletion(tool.call(std::move(arguments))); }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    ListWorkflowsTool tool{provider};
};

TEST_F(ListWorkflowsToolTest, FiltersByNameThenCountsThenCutsButNeverTouchesFailures) {
    // Two failures that every case expects back unchanged, whatever filter or limit applies.
    const std::vector<ServiceAppFailure> failures{{"A2", "Other", "Not allowed."}, {"A3", "Third", "Timed out."}};
    struct Case {
        const char* label;
        json arguments;
        std::vector<std::string> ids;
        std::int64_t totalCount;
    };
    // Two entries share the id W1 and both are kept, so ids are not deduplicated. "rel" matches
    // Release, PRERELEASE checks and Release copy, but not Nightly or Tests.
    const Case cases[] = {
        {"everything", json::object(), {"W1", "W2", "W3", "W4", "W1"}, 5},
        {"name trimmed and ignoring case", {{"nameContains", "  rel  "}}, {"W1", "W2", "W1"}, 3},
        {"name of blanks", {{"nameContains", " \t "}}, {"W1", "W2", "W3", "W4", "W1"}, 5},
        {"limit", {{"limit", 2}}, {"W1", "W2"}, 5},
        {"limit 3.0", {{"limit", 3.0}}, {"W1", "W2", "W3"}, 5},
        {"limit above the match count", {{"limit", 10}, {"nameContains", "rel"}}, {"W1", "W2", "W1"}, 3},
        {"no match", {{"nameContains", "deploy"}}, {}, 0},
    };
    provider->workflowsReply = ServiceWorkflowList{
        {workflow("W1", "Release"), workflow("W2", "PRERELEASE checks"), workflow("W3", "Nightly"),
         workflow("W4", "Tests"), workflow("W1", "Release copy")},
        failures,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ToolResult result = call(c.arguments);
        ASSERT_FALSE(result.isError) << result.text;
        const json report = *testing::structuredContent(result);
        std::vector<std::string> ids;
        for (const json& entry : report.at("workflows")) {
            ids.push_back(entry.at("id").get<std::string>());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(report.at("totalCount"), c.totalCount);
        // Compared as parsed JSON, so key order in the expected text does not matter.
        EXPECT_EQ(report.at("failures"),
                  json::parse(R"([{"appID":"A2","appName":"Other","message":"Not allowed."},)"
                              R"({"appID":"A3","appName":"Third","message":"Timed out."}])"));
    }
}

TEST_F(ListWorkflowsToolTest, PassesTheTrimmedAppToTheCompanion) {
    // " A1 " reaches the provider as A1, and a blank id reaches it as no app at all.
    EXPECT_FALSE(call({{"appID", " A1 "}}).isError);
    EXPECT_FALSE(call({{"appID", "  "}}).isError);
    EXPECT_EQ(provider->workflowsRequests, (std::vector<std::optional<std::string>>{"A1", std::nullopt}));
}

TEST_F(ListWorkflowsToolTest, WritesOptionalFieldsOnlyWhenPresent) {
    struct Case {
        const char* label;
        ServiceWorkflowList list;
        const char* text;
    };
    // The failures key is dropped when empty, but workflows is always written. An empty
    // macOSVersion object is kept as {} rather than omitted.
    const Case cases[] = {
        {"nothing found", {}, R"({"totalCount":0,"workflows":[]})"},
        {"only failures", {{}, {{"A2", "Other", "Example message."}}},
         R"({"failures":[{"appID":"A2","appName":"Other","message":"Example message."}],"totalCount":0,"workflows":[]})"},
        {"a bare workflow", {{workflow("W1", "Release")}, {}},
         R"({"totalCount":1,"workflows":[{"appID":"A1","appName":"Sample","id":"W1","isEnabled":true,"name":"Release"}]})"},
        {"a full workflow", {{testing::fullWorkflow()}, {}},
         R"({"totalCount":1,"workflows":[{"appID":"A1","appName":"Sample","description":"Ships to the store.",)"
         R"("id":"W1","isEnabled":false,"lastModifiedDate":"2025-06-01T12:00:00Z","macOSVersion":{},)"
         R"("name":"Release","scmRepositoryID":"REPO1","xcodeVersion":{"name":"Latest Release","version":"16.4"}}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        provider->workflowsReply = c.list;
        EXPECT_EQ(call(json::object()).text, c.text);
    }
}

TEST_F(ListWorkflowsToolTest, RefusesBadArgumentsInTheOrderAppLimitName) {
    struct Case {
        const char* label;
        json arguments;
        const char* sentence;
    };
    // The first case breaks three arguments, yet only appID's error is reported. limit is checked
    // before nameContains. A string or fractional limit is refused, though 3.0 was accepted above.
    const Case cases[] = {
        {"app as a number", {{"appID", 5}, {"limit", 0}, {"nameContains", 5}}, "appID must be a string."},
        {"limit before name", {{"limit", -1}, {"nameContains", 5}}, "limit must be a whole number of 1 or more."},
        {"limit as text", {{"limit", "3"}}, "limit must be a whole number of 1 or more."},
        {"limit 2.5", {{"limit", 2.5}}, "limit must be a whole number of 1 or more."},
        {"name as an array", {{"nameContains", json::array()}}, "nameContains must be a string."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.arguments), ToolResult::failure(c.sentence));
    }
    // No refused case reaches the provider.
    EXPECT_EQ(provider->requestCount(), 0u);
}

TEST_F(ListWorkflowsToolTest, ProviderAndEncodingFailuresAreFailureResults) {
    // A cancelled request maps to its own sentence rather than the reachability one.
    provider->workflowsReply = unexpected(ServiceClientError::cancelled());
    EXPECT_EQ(call(json::object()), ToolResult::failure("The request was cancelled."));

    // Even with no workflows, a failure message that is the lone byte 0xFF makes the whole report
    // impossible to encode.
    provider->workflowsReply = ServiceWorkflowList{{}, {{"A2", "Other", "\xFF"}}};
    EXPECT_EQ(call(json::object()), ToolResult::failure("The workflow list could not be encoded as text."));
}

}  // namespace
}  // namespace orvanta
