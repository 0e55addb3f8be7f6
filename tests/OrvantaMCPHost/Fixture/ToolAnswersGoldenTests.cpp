// Every answer a client reads from the five tools, compared byte for byte
// with the captured transcript: the tools/list result whole, a call for every
// question the sample data answers (the black-box client's calls among
// them), argument variants and refusals, and the failures a provider gives.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "tests/OrvantaMCPHost/Tools/ToolTestSupport.h"
#include "tests/support/GoldenFile.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::runToCompletion;

// callResult can refuse a call outright, as for a missing name or non-object arguments; that
// prints as "refused:" with the error message. Otherwise the tool result's text is printed, so
// tool failures appear as results.
std::string callText(const MCPToolRegistry& registry, const json& params) {
    auto answer = runToCompletion(registry.callResult(params));
    std::string out = "call: " + params.dump() + "\n";
    if (!answer) {
        return out + "refused: " + answer.error().message() + "\n";
    }
    return out + "result: " + answer->text() + "\n";
}

// Builds the params object of a tools/call request.
json call(std::string_view name, json arguments) { return {{"name", name}, {"arguments", std::move(arguments)}}; }

// The tool call that puts a companion request's question.
json callFor(const json& request) {
    // Maps a companion request's top-level key to the tool that asks it, reusing the request's
    // inner object as arguments. The apps request always maps to list_apps with no arguments.
    if (request.contains("connectionStatus")) {
        return call("connection_status", request["connectionStatus"]);
    }
    if (request.contains("apps")) {
        return call("list_apps", json::object());
    }
    if (request.contains("workflows")) {
        return call("list_workflows", request["workflows"]);
    }
    if (request.contains("runs")) {
        return call("list_runs", request["runs"]);
    }
    // Any request without the four keys above is taken as a runDetails request.
    return call("run_details", request["runDetails"]);
}

// An unreadable sample yields a registry over an empty rule set, so the expectation fails but the
// test still produces a transcript.
MCPToolRegistry sampleRegistry() {
    auto rules = FixtureRules::load(std::string(ORVANTA_FIXTURES_DIR) + "/sample.json");
    EXPECT_TRUE(rules.has_value());
    return MCPToolRegistry::make(std::make_shared<FixtureAppProvider>(rules ? *rules : FixtureRules({})));
}

TEST(ToolAnswersGolden, ToolsListAndEveryCallAnswerAsCaptured) {
    const MCPToolRegistry registry = sampleRegistry();
    // The tools/list result is written through the same JSON writer clients receive, so the golden
    // file fixes its exact bytes.
    std::string transcript = "tools/list: " + platform::mcp::WrittenJSON(registry.listResult()).text() + "\n";

    auto rules = FixtureRules::load(std::string(ORVANTA_FIXTURES_DIR) + "/sample.json");
    ASSERT_TRUE(rules.has_value());
    // One call per sample rule, in file order, so every answer the sample holds appears in the
    // transcript.
    for (const FixtureRule& rule : rules->rules()) {
        transcript += callText(registry, callFor(rule.request));
    }
    // These variants cover wrong argument types, zero and fractional limits, unknown date ranges,
    // missing and empty IDs, an unknown tool, a missing name, and arguments that are an array or
    // null.
    const std::vector<json> variants = {
        call("connection_status", json::object()),
        call("connection_status", {{"verify", "yes"}}),
        call("list_apps", {{"limit", 1}}),
        call("list_apps", {{"nameContains", "sample"}}),
        call("list_apps", {{"nameContains", "CAFÉ"}}),
        call("list_apps", {{"nameContains", "  tools "}}),
        call("list_apps", {{"limit", 0}}),
        call("list_apps", {{"limit", 1.5}}),
        call("list_apps", {{"limit", "2"}}),
        call("list_workflows", {{"appID", "A1"}, {"limit", 1}}),
        call("list_workflows", {{"appID", "A1"}, {"nameContains", "release"}}),
        call("list_workflows", {{"appID", 7}}),
        call("list_workflows", {{"appID", "nope"}}),
        call("list_runs", json::object()),
        call("list_runs", {{"dateRange", "today"}, {"limit", 1}}),
        call("list_runs", {{"dateRange", "lastDecade"}}),
        call("list_runs", {{"workflowID", "W1"}, {"dateRange", "lastWeek"}}),
        call("list_runs", {{"appID", "A1"}, {"workflowID", "W1"}, {"dateRange", "lastWeek"}, {"limit", 2}}),
        call("run_details", json::object()),
        call("run_details", {{"appID", "A1"}}),
        call("run_details", {{"appID", "A1"}, {"workflowID", "W1"}}),
        call("run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", ""}}),
        call("run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R404"}}),
        call("no_such_tool", json::object()),
        json{{"arguments", json::object()}},
        json{{"name", "list_apps"}, {"arguments", json::array()}},
        json{{"name", "list_apps"}, {"arguments", nullptr}},
    };
    for (const json& params : variants) {
        transcript += callText(registry, params);
    }
    // The whole transcript is compared with the stored golden file, so any byte change in any
    // answer fails this test.
    testing::expectGolden("tool-answers.txt", transcript);
}

// The failures a provider gives, and reports that can't be written, as a client reads them.
TEST(ToolAnswersGolden, FailuresAnswerAsCaptured) {
    // Fake providers return whatever reply is assigned to their fields, so each failure kind can
    // be set for every tool at once.
    auto providers = std::make_shared<testing::FakeProviders>();
    const MCPToolRegistry registry = MCPToolRegistry::make(providers);
    const std::vector<json> calls = {
        call("connection_status", json::object()), call("list_apps", json::object()),
        call("list_workflows", json::object()),
        call("list_runs", {{"dateRange", "today"}}),
        call("run_details", {{"appID", "A"}, {"workflowID", "W"}, {"runID", "R"}}),
    };
    const std::vector<std::pair<std::string, ServiceClientError>> failures = {
        {"unavailable", testing::appUnavailable()},
        {"signedOut", ServiceClientError::service(ServiceError::signedOut())},
        {"locked", ServiceClientError::service(ServiceError::locked())},
        {"message", ServiceClientError::service(ServiceError::message("Example message."))},
        {"unsupported", ServiceClientError::service(ServiceError::unsupportedRequest("runs"))},
        {"transport", ServiceClientError::transport({"XPC Mach connection error: Connection invalid"})},
        {"cancelled", ServiceClientError::cancelled()},
    };
    std::string transcript;
    // Every provider reply is set to the same failure before the five calls, so each section shows
    // how every tool reports that one failure.
    for (const auto& [name, failure] : failures) {
        transcript += "== " + name + "\n";
        providers->appsReply = unexpected(failure);
        providers->workflowsReply = unexpected(failure);
        providers->runsReply = unexpected(failure);
        providers->runDetailsReply = unexpected(failure);
        providers->connectionStatusReply = unexpected(failure);
        for (const json& params : calls) {
            transcript += callText(registry, params);
        }
    }
    // Texts that are not UTF-8 and numbers JSON can't hold.
    transcript += "== unwritable\n";
    // "\xff" is not valid UTF-8, so the app name cannot be written as a JSON string.
    providers->appsReply = std::vector<ServiceApp>{{"1", "Bad \xff name", "b", std::nullopt, std::nullopt}};
    // A lone "\xc3" lead byte with nothing after it is an incomplete UTF-8 sequence.
    ServiceWorkflow workflow{"W", "\xc3", "A", "AN", true, std::nullopt, ServiceWorkflow::Version{}, std::nullopt,
                             std::nullopt, Date{0}};
    providers->workflowsReply = ServiceWorkflowList{{workflow}, {}};
    ServiceBuildRun run;
    run.id = "A/W/R";
    // Infinity has no JSON number form, so the run's duration cannot be written.
    run.durationSeconds = std::numeric_limits<double>::infinity();
    providers->runsReply = ServiceBuildRunList{{run}, {}};
    ServiceBuildRunDetails details;
    details.run = run;
    providers->runDetailsReply = details;
    providers->connectionStatusReply =
        ServiceConnectionStatus{ServiceConnectionStatus::Session::ready, std::nullopt,
                                ServiceConnectionStatus::Verification::failed, std::string("\xed\xa0\x80")};
    for (const json& params : calls) {
        transcript += callText(registry, params);
    }
    testing::expectGolden("tool-failures.txt", transcript);
}

}  // namespace
}  // namespace orvanta
