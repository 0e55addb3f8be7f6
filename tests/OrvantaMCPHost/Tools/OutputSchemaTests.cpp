/*
 * Checks that every tool's structured output passes the output schema it advertises. The fixture
 * looks the definition up by name in tools(), runs the call to completion and requires a non-error
 * result with structured content. It then runs schemaViolations in declaredOnly mode, so a key the
 * schema does not declare also counts as a violation. The tests feed rich and bare provider
 * replies, empty lists, out-of-range dates and fractional seconds. The last test checks that the
 * checker itself catches each kind of mismatch.
 */
#include <gtest/gtest.h>

#include "JSONSchemaCheck.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::FakeProviders;
using testing::runToCompletion;
using testing::schemaViolations;

// Every report a tool can build from rich and from bare records must pass the
// schema it advertises, or the MCP client rejects the result.
class OutputSchemaTest : public ::testing::Test {
protected:
    void expectReportFits(const std::string& name, const json& arguments) {
        SCOPED_TRACE(name + " " + arguments.dump());
        // A fatal assertion inside this helper returns from the helper only, so the calling test
        // goes on to its next case after a missing tool or a failed call.
        const json* definition = nullptr;
        for (const json& tool : registry.tools()) {
            if (tool.at("name") == name) {
                definition = &tool;
            }
        }
        ASSERT_NE(definition, nullptr);
        ToolResult result = runToCompletion(registry.call(name, arguments));
        ASSERT_FALSE(result.isError) << result.text;
        const auto report = testing::structuredContent(result);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(schemaViolations(definition->at("outputSchema"), *report, /*declaredOnly=*/true),
                  std::vector<std::string>{});
    }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    MCPToolRegistry registry = MCPToolRegistry::make(provider);
};

TEST_F(OutputSchemaTest, ConnectionStatusReportsFitTheirSchema) {
    using Session = ServiceConnectionStatus::Session;
    using Verification = ServiceConnectionStatus::Verification;
    // All three sessions are crossed with three verification outcomes, each with empty credentials
    // and a message. A default-constructed status is then checked too.
    for (Session session : {Session::ready, Session::signedOut, Session::locked}) {
        for (Verification verification : {Verification::notRequested, Verification::rejected, Verification::failed}) {
            provider->connectionStatusReply =
                ServiceConnectionStatus{session, ServiceConnectionStatus::Credentials{}, verification, "Because."};
            expectReportFits("connection_status", json::object());
        }
    }
    provider->connectionStatusReply = ServiceConnectionStatus{};
    expectReportFits("connection_status", json::object());
}

TEST_F(OutputSchemaTest, AppAndWorkflowListsFitTheirSchemas) {
    // The apps are one with a date far outside any calendar range and an icon template, one with a
    // fractional date and no icon, and one bare app. limit 1 checks that a shortened list still
    // fits.
    provider->appsReply = std::vector<ServiceApp>{
        ServiceApp{"A1", "Café Zürich", "ch.example.cafe", "https://icons/{w}", Date{-1e300}},
        ServiceApp{"A2", "Sample", "com.example.sample", std::nullopt, Date{770472000.75}},
        testing::app("A3", "Bare"),
    };
    expectReportFits("list_apps", json::object());
    expectReportFits("list_apps", {{"limit", 1}});

    provider->workflowsReply =
        ServiceWorkflowList{{testing::fullWorkflow(), testing::workflow("W2", "Nightly")}, {{"A2", "Other", "Denied."}}};
    expectReportFits("list_workflows", json::object());
    provider->workflowsReply = ServiceWorkflowList{};
    expectReportFits("list_workflows", json::object());
}

TEST_F(OutputSchemaTest, RunListsAndDetailsFitTheirSchemas) {
    ServiceBuildRun farFuture = testing::fullRun();
    // The start date is 1e300 seconds. Whatever the report writes for it must still pass the
    // date-time check, which refuses a five-digit year.
    farFuture.startedDate = Date{1e300};
    provider->runsReply = ServiceBuildRunList{{testing::fullRun(), testing::bareRun("R2"), farFuture},
                                              {{"A1", "Sample", "W2", "Nightly", "Timed out."}}};
    expectReportFits("list_runs", json::object());
    provider->runsReply = ServiceBuildRunList{};
    expectReportFits("list_runs", json::object());

    const json named = {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R1"}};
    provider->runDetailsReply = testing::fullDetails();
    expectReportFits("run_details", named);
    // A bare run whose action list could not be loaded, so the report carries a failure message in
    // place of actions.
    ServiceBuildRunDetails failedSteps = testing::details(testing::bareRun("R1"));
    failedSteps.actionsFailureMessage = "Could not load.";
    provider->runDetailsReply = failedSteps;
    expectReportFits("run_details", named);
}

TEST(JSONSchemaCheck, CatchesWhatAClientWouldRefuse) {
    const json schema = {
        {"type", "object"},
        {"required", {"id"}},
        {"properties",
         {{"id", {{"type", "string"}}},
          {"count", {{"type", "integer"}, {"minimum", 1}}},
          {"when", {{"type", "string"}, {"format", "date-time"}}},
          {"kind", {{"type", "string"}, {"enum", {"A", "B"}}}}}},
    };
    // A fully valid instance yields nothing. Each instance below breaks exactly one rule: a count
    // of 0 under the minimum of 1, a fractional count, an impossible calendar day, a five-digit
    // year, a value outside the enum, or an undeclared key, which counts only in declaredOnly
    // mode.
    EXPECT_TRUE(schemaViolations(schema, {{"id", "x"}, {"count", 2}, {"when", "2025-06-01T12:00:00Z"}}).empty());
    EXPECT_EQ(schemaViolations(schema, {{"count", 1}}).size(), 1u);  // missing id
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"count", 0}}).size(), 1u);
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"count", 1.5}}).size(), 1u);
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"when", "2025-02-30T00:00:00Z"}}).size(), 1u);
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"when", "+10000-01-01T00:00:00Z"}}).size(), 1u);
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"kind", "C"}}).size(), 1u);
    EXPECT_EQ(schemaViolations(schema, {{"id", "x"}, {"other", 1}}, /*declaredOnly=*/true).size(), 1u);
    // A keyword the checker does not implement is reported rather than skipped, so a schema cannot
    // pass on a rule that was never checked.
    EXPECT_EQ(schemaViolations({{"type", "string"}, {"pattern", "x"}}, "x").size(), 1u);  // unknown keyword
}

}  // namespace
}  // namespace orvanta
