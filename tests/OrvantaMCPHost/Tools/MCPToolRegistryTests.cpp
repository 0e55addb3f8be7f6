/*
 * Exercises MCPToolRegistry without a server. call takes a name and arguments and yields a
 * ToolResult; callResult takes raw tools/call params and yields written result text or a
 * ProtocolError; tools() and listResult expose the definitions. Each coroutine is driven by
 * runToCompletion against fake providers that record every request. The tests pin the five
 * definitions, their order, annotations, schema shapes, enums and wording. They then check that
 * each name reaches its own provider with decoded arguments, that unknown names run nothing, how
 * params are read, and that a pending call outlives the registry copy that made it.
 */
#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using platform::mcp::ProtocolError;
using testing::FakeProviders;
using testing::runToCompletion;

class MCPToolRegistryTest : public ::testing::Test {
protected:
    ToolResult call(std::string name, json arguments = json::object()) {
        return runToCompletion(registry.call(std::move(name), std::move(arguments)));
    }
    // The result as its client reads it.
    Expected<json, ProtocolError> callResult(json params) {
        // A ProtocolError is passed through unchanged. Written text is parsed back so results
        // compare as trees, independent of key order or spacing in the bytes.
        auto written = runToCompletion(registry.callResult(std::move(params)));
        if (!written) {
            return unexpected(std::move(written).error());
        }
        return json::parse(written->text());
    }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    // Members initialize in declaration order, so provider exists before make receives it;
    // declaring registry first would hand make an empty pointer.
    MCPToolRegistry registry = MCPToolRegistry::make(provider);
};

// Every "title" key in a schema tree (property names are not keys of a schema).
void collectSchemaTitles(const json& schema, const std::string& path, std::vector<std::string>& found) {
    // Booleans and arrays, such as enum lists, carry no title key, so only object schemas are
    // inspected.
    if (!schema.is_object()) {
        return;
    }
    if (schema.contains("title")) {
        found.push_back(path);
    }
    // Only the subschemas under properties are searched, so a property named title is not mistaken
    // for the keyword. For {"properties":{"title":{"type":"string"}}} the top level has no title
    // key, and the property's schema at path input.title has none either, so nothing is found.
    if (auto properties = schema.find("properties"); properties != schema.end()) {
        for (const auto& [name, property] : properties->items()) {
            collectSchemaTitles(property, path + "." + name, found);
        }
    }
    // items holds a single schema here; its path gains [] so a hit reads like
    // output.runs[].status.
    if (auto items = schema.find("items"); items != schema.end()) {
        collectSchemaTitles(*items, path + "[]", found);
    }
}

TEST_F(MCPToolRegistryTest, ListsFiveDefinitionsInFixedOrderWithSharedAnnotations) {
    struct Expected {
        const char* name;
        const char* title;
        std::vector<std::string> inputProperties;
        json inputRequired;
        json outputRequired;
    };
    // The table is index-aligned with tools(). inputProperties lists keys alphabetically because
    // that is how object keys are iterated, while inputRequired keeps array order and null means
    // the schema has no required key.
    const Expected expected[] = {
        {"connection_status", "Connection Status", {"verify"}, nullptr, {"session", "verification"}},
        {"list_apps", "List Apps", {"limit", "nameContains"}, nullptr, {"apps", "totalCount"}},
        {"list_workflows", "List Workflows", {"appID", "limit", "nameContains"}, nullptr, {"workflows", "totalCount"}},
        {"list_runs", "List Build Runs", {"appID", "dateRange", "limit", "workflowID"}, nullptr, {"runs", "totalCount"}},
        {"run_details", "Build Run Details", {"appID", "runID", "workflowID"}, {"appID", "workflowID", "runID"},
         {"run", "actions"}},
    };
    const std::vector<json>& tools = registry.tools();
    ASSERT_EQ(tools.size(), 5u);
    for (std::size_t index = 0; index < tools.size(); ++index) {
        const json& tool = tools[index];
        const Expected& e = expected[index];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(tool.at("name"), e.name);
        EXPECT_EQ(tool.at("title"), e.title);
        // Every tool carries the same four hints; only the annotation title varies, and it must
        // mirror the tool's own title.
        EXPECT_EQ(tool.at("annotations"), (json{{"title", e.title},
                                                {"readOnlyHint", true},
                                                {"destructiveHint", false},
                                                {"idempotentHint", true},
                                                {"openWorldHint", true}}));
        // nlohmann::json objects keep keys sorted, so this checks the exact set of six top-level
        // keys, with no extras, in alphabetical order.
        std::vector<std::string> keys;
        for (const auto& [key, value] : tool.items()) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"annotations", "description", "inputSchema", "name", "outputSchema",
                                                  "title"}));
        const json& input = tool.at("inputSchema");
        EXPECT_EQ(input.at("type"), "object");
        EXPECT_EQ(input.at("additionalProperties"), false);
        std::vector<std::string> properties;
        for (const auto& [key, value] : input.at("properties").items()) {
            properties.push_back(key);
        }
        EXPECT_EQ(properties, e.inputProperties);
        // value() falls back to null when required is absent, matching the nullptr entries in the
        // table.
        EXPECT_EQ(input.value("required", json(nullptr)), e.inputRequired);
        EXPECT_EQ(tool.at("outputSchema").at("type"), "object");
        EXPECT_EQ(tool.at("outputSchema").at("required"), e.outputRequired);
        // Gathers the path of any title keyword in either schema; the expectation is that none
        // exists below the tool's top level.
        std::vector<std::string> titled;
        collectSchemaTitles(input, "input", titled);
        collectSchemaTitles(tool.at("outputSchema"), "output", titled);
        EXPECT_EQ(titled, std::vector<std::string>{});
    }
    // listResult wraps the same definitions under a single tools key.
    EXPECT_EQ(registry.listResult(), (json{{"tools", tools}}));
}

TEST_F(MCPToolRegistryTest, BuildsEnumsFromEveryCaseInDeclarationOrder) {
    // Enum values follow the order in which the cases are declared, not alphabetical order:
    // SUCCEEDED precedes FAILED here.
    const json statuses = {"PENDING", "RUNNING", "SUCCEEDED", "FAILED", "ERRORED", "CANCELED", "SKIPPED"};
    const json reasons = {"GIT_REF_CHANGE", "MANUAL", "MANUAL_REBUILD", "PULL_REQUEST_OPEN", "PULL_REQUEST_UPDATE",
                          "SCHEDULE"};
    const auto& tools = registry.tools();
    // Indices follow the fixed order checked above: 0 is connection_status, 3 is list_runs and 4
    // is run_details.
    const json& status = tools[0].at("outputSchema").at("properties");
    EXPECT_EQ(status.at("session").at("enum"), (json{"ready", "signedOut", "locked"}));
    EXPECT_EQ(status.at("verification").at("enum"), (json{"notRequested", "skipped", "accepted", "rejected", "failed"}));

    const json& runsInput = tools[3].at("inputSchema").at("properties").at("dateRange");
    EXPECT_EQ(runsInput.at("enum"), (json{"today", "lastWeek", "lastMonth", "lastThreeMonths", "lastYear"}));
    EXPECT_EQ(runsInput.at("default"), "today");
    const json& listedRun = tools[3].at("outputSchema").at("properties").at("runs").at("items").at("properties");
    EXPECT_EQ(listedRun.at("status").at("enum"), statuses);
    EXPECT_EQ(listedRun.at("startReason").at("enum"), reasons);
    // startedDate is compared whole, so it must carry no description or any key beyond type and
    // format.
    EXPECT_EQ(listedRun.at("startedDate"), (json{{"type", "string"}, {"format", "date-time"}}));

    const json& details = tools[4].at("outputSchema").at("properties");
    const json& action = details.at("actions").at("items").at("properties");
    EXPECT_EQ(details.at("run").at("properties").at("status").at("enum"), statuses);
    EXPECT_EQ(details.at("run").at("properties").at("startReason").at("enum"), reasons);
    EXPECT_EQ(action.at("status").at("enum"), statuses);
    EXPECT_EQ(action.at("actionType").at("enum"), (json{"BUILD", "ANALYZE", "TEST", "ARCHIVE"}));
    EXPECT_EQ(action.at("artifacts").at("items").at("properties").at("fileType").at("enum"),
              (json{"ARCHIVE", "ARCHIVE_EXPORT", "LOG_BUNDLE", "RESULT_BUNDLE", "TEST_PRODUCTS",
                    "XCODEBUILD_PRODUCTS", "STAPLED_NOTARIZED_ARCHIVE"}));
    EXPECT_EQ(action.at("isRequiredToPass").at("type"), "boolean");
    // Of an action's properties only id and isRequiredToPass are required; every other action key
    // may be absent.
    EXPECT_EQ(details.at("actions").at("items").at("required"), (json{"id", "isRequiredToPass"}));
}

TEST_F(MCPToolRegistryTest, DescriptionsAreWordForWord) {
    const auto& tools = registry.tools();
    // Descriptions are compared character for character, including the em dashes. run_details is
    // checked for one phrase only.
    EXPECT_EQ(tools[3].at("description"),
              "Lists the Xcode Cloud build runs Orvanta knows about, newest first. Each run carries the app and "
              "workflow that own it, its build number, its status, the branch it built, its timings and its head "
              "commit. Pass appID \u2014 an identifier from list_apps \u2014 and/or workflowID \u2014 one from "
              "list_workflows \u2014 to narrow the list. dateRange bounds how far back to look and defaults to "
              "today. Workflows that could not answer are named in failures rather than silently left out. Requires "
              "Orvanta to be running and signed in to App Store Connect.");
    EXPECT_EQ(tools[1].at("description"),
              "Lists the Xcode Cloud apps Orvanta knows about. Each app carries the identifier other Orvanta tools "
              "take, its display name, its bundle identifier, and when it last built. Requires Orvanta to be running "
              "and signed in to App Store Connect.");
    const std::string details = tools[4].at("description");
    EXPECT_NE(details.find("split its id \u2014 \"appID/workflowID/runID\" \u2014 or read"), std::string::npos);
    EXPECT_EQ(tools[3].at("outputSchema").at("properties").at("runs").at("items").at("properties").at("id").at(
                  "description"),
              "The identifier other Orvanta tools take for this run, as \"appID/workflowID/runID\".");
}

TEST_F(MCPToolRegistryTest, RoutesEachNameToItsOwnProvider) {
    // Only apps and connection status get replies here; the expected prefixes show list_workflows
    // and list_runs answering with empty lists.
    provider->appsReply = std::vector<ServiceApp>{testing::app("A1", "Sample")};
    provider->connectionStatusReply = testing::readyStatus();
    struct Case {
        const char* name;
        json arguments;
        const char* textStart;
    };
    // The prefixes show that report text is written with sorted keys: totalCount before workflows,
    // runs before totalCount, actions before run.
    const Case cases[] = {
        {"connection_status", {{"verify", true}}, R"({"credentials")"},
        {"list_apps", json::object(), R"({"apps":[{"bundleID")"},
        {"list_workflows", {{"appID", "A1"}}, R"({"totalCount":0,"workflows":[]})"},
        {"list_runs", {{"dateRange", "lastYear"}}, R"({"runs":[],"totalCount":0})"},
        {"run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R1"}}, R"({"actions":[],"run":{)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolResult result = call(c.name, c.arguments);
        EXPECT_FALSE(result.isError);
        // rfind with start position 0 can only match at index 0, so this is a starts-with check.
        EXPECT_EQ(result.text.rfind(c.textStart, 0), 0u) << result.text;
    }
    // Each provider was asked exactly once, with arguments decoded from the call. list_runs given
    // only dateRange asks with no app or workflow and the lastYear range, and run_details passes
    // appID, workflowID and runID in that order.
    EXPECT_EQ(provider->connectionStatusRequests, std::vector<bool>{true});
    EXPECT_EQ(provider->appsRequests, 1);
    EXPECT_EQ(provider->workflowsRequests, (std::vector<std::optional<std::string>>{"A1"}));
    EXPECT_EQ(provider->runsRequests,
              (std::vector<testing::RunsRequest>{{std::nullopt, std::nullopt, ServiceBuildRunDateRange::lastYear}}));
    EXPECT_EQ(provider->runDetailsRequests, (std::vector<testing::RunDetailsRequest>{{"A1", "W1", "R1"}}));
}

TEST_F(MCPToolRegistryTest, AnswersUnknownNamesWithAFailureResultAndRunsNoTool) {
    // Matching is exact. A different case, a leading or trailing space, or an empty name is
    // unknown, and the name is quoted back unchanged in the failure sentence.
    for (const char* name : {"list_builds", "List_Apps", " list_apps", "list_apps ", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(name), ToolResult::failure(std::string("Orvanta has no tool named \"") + name + "\"."));
    }
    EXPECT_EQ(provider->requestCount(), 0u);
    // An unknown-tool result holds text content and isError true, and no structuredContent.
    EXPECT_EQ(testing::toolResultTree(MCPToolRegistry::unknownToolResult("list_builds")),
              json::parse(R"({"content":[{"type":"text","text":"Orvanta has no tool named \"list_builds\"."}],)"
                          R"("isError":true})"));
}

TEST_F(MCPToolRegistryTest, CallResultReadsNameAndArgumentsFromTheParams) {
    provider->appsReply = std::vector<ServiceApp>{testing::app("A1", "Sample"), testing::app("A2", "Other")};
    struct Case {
        const char* label;
        json params;
        Expected<json, ProtocolError> expected;
    };
    // The text content is the structured content written compactly with sorted keys, embedded as a
    // string.
    const json allApps = json::parse(
        R"({"content":[{"type":"text","text":"{\"apps\":[{\"bundleID\":\"com.example.A1\",\"id\":\"A1\",\"name\":)"
        R"(\"Sample\"},{\"bundleID\":\"com.example.A2\",\"id\":\"A2\",\"name\":\"Other\"}],\"totalCount\":2}"}],)"
        R"("structuredContent":{"apps":[{"bundleID":"com.example.A1","id":"A1","name":"Sample"},)"
        R"({"bundleID":"com.example.A2","id":"A2","name":"Other"}],"totalCount":2}})");
    const ProtocolError noName{ProtocolError::Kind::invalidParams, "tools/call needs a string \"name\"."};
    const ProtocolError badArguments{ProtocolError::Kind::invalidParams, "tools/call \"arguments\" must be an object."};
    // Missing and null arguments both read as an empty object, and _meta is ignored. A tool's own
    // argument check, such as run_details without appID, and an unknown name are results with
    // isError. A missing or non-string name, array params or non-object arguments are
    // invalidParams errors, and array params share the name sentence.
    const Case cases[] = {
        {"no arguments lists every app", {{"name", "list_apps"}}, allApps},
        {"null arguments", {{"name", "list_apps"}, {"arguments", nullptr}}, allApps},
        {"meta is not read", {{"name", "list_apps"}, {"arguments", json::object()}, {"_meta", {{"progressToken", 1}}}},
         allApps},
        {"run_details without arguments",
         {{"name", "run_details"}},
         json::parse(R"({"content":[{"type":"text","text":"appID is required."}],"isError":true})")},
        {"unknown tool", {{"name", "list_builds"}},
         json::parse(R"({"content":[{"type":"text","text":"Orvanta has no tool named \"list_builds\"."}],"isError":true})")},
        {"no name", {{"arguments", json::object()}}, unexpected(noName)},
        {"name not text", {{"name", 5}}, unexpected(noName)},
        {"params not an object", json::array({"list_apps"}), unexpected(noName)},
        {"arguments not an object", {{"name", "list_apps"}, {"arguments", json::array()}}, unexpected(badArguments)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(callResult(c.params), c.expected);
    }
}

TEST_F(MCPToolRegistryTest, CopiesShareTheProviderAndOutliveTheOriginal) {
    auto copy = std::make_unique<MCPToolRegistry>(registry);
    // call returns a coroutine that has not run yet. Destroying the copy before running it shows
    // the pending call holds what it needs, and the shared provider records the single request.
    auto pending = copy->call("list_apps", json::object());
    copy.reset();  // the coroutine has not started yet; it must not need the registry it came from
    EXPECT_FALSE(runToCompletion(std::move(pending)).isError);
    EXPECT_EQ(provider->appsRequests, 1);
}

}  // namespace
}  // namespace orvanta
