/*
 * Checks the five report types against their tree form. Round-trip cases are held in one
 * std::variant table and dispatched with std::visit. Each must read back from the tree built by
 * testing::reportTree, also with unknown keys planted everywhere. Removing or nulling each key in
 * turn sorts keys into required and optional and checks that the failure sentence names the key's
 * path. Further tests require directly written text to equal writing the tree, refusals included.
 * They also pin the sentence for each wrong kind of value and show whole durations written as
 * integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "OrvantaMCPHost/Tools/ConnectionStatusReport.h"
#include "OrvantaMCPHost/Tools/ListAppsReport.h"
#include "OrvantaMCPHost/Tools/ListRunsReport.h"
#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"
#include "OrvantaMCPHost/Tools/RunDetailsReport.h"
#include "tests/OrvantaMCPHost/Tools/SampleRecords.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

using AnyReport =
    std::variant<ConnectionStatusReport, ListAppsReport, ListWorkflowsReport, ListRunsReport, RunDetailsReport>;

// pointer locates the key for editing a copy of the tree; path is the dotted form that failure
// sentences use.
struct KeyPath {
    Pointer pointer;
    std::string path;  // as decoding failures name it: runs[0].number
};

// Visits keys in pre-order. Object members are recorded, while array elements are only descended
// into, so the last token of every recorded pointer is a member name. For {"runs":[{"id":"x"}]} it
// yields /runs as runs and /runs/0/id as runs[0].id.
void collectKeys(const json& value, const Pointer& pointer, const std::string& path, std::vector<KeyPath>& keys) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const std::string memberPath = path.empty() ? key : path + "." + key;
            keys.push_back({pointer / key, memberPath});
            collectKeys(member, pointer / key, memberPath, keys);
        }
    } else if (value.is_array()) {
        for (std::size_t index = 0; index < value.size(); ++index) {
            collectKeys(value[index], pointer / index, path + "[" + std::to_string(index) + "]", keys);
        }
    }
}

std::vector<KeyPath> keysOf(const json& value) {
    std::vector<KeyPath> keys;
    collectKeys(value, Pointer(), "", keys);
    return keys;
}

// "runs[1].id" and "runs[0].id" are the same field.
std::string fieldOf(const std::string& path) {
    // Static, so the pattern is compiled once across calls.
    static const std::regex index(R"(\[\d+\])");
    return std::regex_replace(path, index, "[]");
}

json without(json value, const Pointer& pointer) {
    // Every pointer here comes from keysOf, whose last token is always an object member, so
    // erasing by name from the parent is valid.
    value[pointer.parent_pointer()].erase(pointer.back());
    return value;
}

json with(json value, const Pointer& pointer, json member) {
    value[pointer] = std::move(member);
    return value;
}

// Unknown keys in every object, holding values no known key would accept.
json withUnknownKeys(json value) {
    // Members are rewritten before keys are added, so the added keys are never themselves visited.
    // The added values have the wrong types for known keys, and Id differs from id only in case,
    // so decoding must skip unknown keys and match names exactly.
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            member = withUnknownKeys(member);
        }
        value["unknownKey"] = {{"id", 5}, {"isComplete", "yes"}};
        value["Id"] = nullptr;
    } else if (value.is_array()) {
        for (auto& element : value) {
            element = withUnknownKeys(element);
        }
    }
    return value;
}

// The report decoded as the same type as `like`, as a report or as a failure sentence.
Expected<AnyReport, std::string> decodeLike(const AnyReport& like, const json& form) {
    return std::visit(
        [&](const auto& report) -> Expected<AnyReport, std::string> {
            // Only the alternative held by like is used, to choose which fromJSON to call. Its
            // value is ignored, so callers can pass a default-constructed report.
            auto decoded = std::decay_t<decltype(report)>::fromJSON(form);
            if (!decoded) {
                return unexpected(decoded.error());
            }
            return AnyReport(std::move(*decoded));
        },
        like);
}

json formOf(const AnyReport& report) {
    return std::visit([](const auto& value) { return testing::reportTree(value); }, report);
}

ServiceConnectionStatus rejectedStatus() {
    // Rejected verification with a message, so the optional verification message appears in the
    // rich form.
    ServiceConnectionStatus status = testing::readyStatus();
    status.verification = ServiceConnectionStatus::Verification::rejected;
    status.verificationMessage = "The key was revoked.";
    return status;
}

ServiceApp datedApp() {
    // The icon template and latest build date are filled so the rich app list carries every
    // optional key.
    ServiceApp app = testing::app("A1", "Café Zürich");
    app.iconTemplateURL = "https://example.com/{w}x{h}.png";
    app.latestBuildDate = Date{770545800};
    return app;
}

// Required fields are written with [] in place of indices, the form that fieldOf produces.
struct RoundTripCase {
    const char* label;
    AnyReport report;
    std::set<std::string> requiredFields;  // every key whose absence the decoding refuses
};

std::vector<RoundTripCase> roundTripCases() {
    using namespace testing;
    const std::set<std::string> runFields = {"id", "runID", "appID", "appName", "workflowID", "workflowName",
                                             "isComplete"};
    // Adds prefix plus each field to more: prefixed("run.", {"id"}, {"run"}) gives {"run",
    // "run.id"}.
    auto prefixed = [](const std::string& prefix, const std::set<std::string>& fields, std::set<std::string> more) {
        for (const std::string& field : fields) {
            more.insert(prefix + field);
        }
        return more;
    };
    // Rich cases fill every optional part and array so every key gets probed. Bare cases show
    // which keys remain when lists are empty and optional parts are unset.
    return {
        {"connection status, rich", ConnectionStatusReport::make(rejectedStatus()),
         {"session", "verification", "credentials.isBiometricProtected", "credentials.isCredentialSyncEnabled"}},
        {"connection status, bare",
         ConnectionStatusReport::make({ServiceConnectionStatus::Session::ready, std::nullopt,
                                       ServiceConnectionStatus::Verification::accepted, std::nullopt}),
         {"session", "verification"}},
        {"app list, rich", ListAppsReport::make({datedApp(), app("A2", "Other")}, {}),
         {"apps", "totalCount", "apps[].id", "apps[].name", "apps[].bundleID"}},
        {"app list, bare", ListAppsReport::make({}, {}), {"apps", "totalCount"}},
        {"workflow list, rich",
         ListWorkflowsReport::make({{fullWorkflow(), workflow("W2", "Nightly")}, {{"A2", "Other", "Timed out."}}},
                                   {}),
         prefixed("workflows[].", {"id", "name", "appID", "appName", "isEnabled"},
                  {"workflows", "totalCount", "failures[].appID", "failures[].appName", "failures[].message"})},
        {"workflow list, bare", ListWorkflowsReport::make({}, {}), {"workflows", "totalCount"}},
        {"run list, rich",
         ListRunsReport::make({{fullRun(), bareRun("R2")}, {{"A1", "Sample", "W2", "Nightly", "Timed out."}}}, {}),
         prefixed("runs[].", runFields,
                  prefixed("failures[].", {"appID", "appName", "workflowID", "workflowName", "message"},
                           {"runs", "totalCount"}))},
        {"run list, bare", ListRunsReport::make({}, {}), {"runs", "totalCount"}},
        {"run details, rich", RunDetailsReport::make(fullDetails()),
         prefixed("run.", runFields, {"run", "actions", "actions[].id", "actions[].isRequiredToPass"})},
        {"run details, bare", RunDetailsReport::make(details(bareRun("R1"))),
         prefixed("run.", runFields, {"run", "actions"})},
    };
}

TEST(ReportJSON, EveryReportReadsBackFromItsFormKeyByKey) {
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.label);
        const json form = formOf(c.report);
        // The form must read back equal both as written and with unknown keys added at every
        // level.
        EXPECT_EQ(decodeLike(c.report, form), (Expected<AnyReport, std::string>(c.report)));
        EXPECT_EQ(decodeLike(c.report, withUnknownKeys(form)), (Expected<AnyReport, std::string>(c.report)));

        std::set<std::string> refused;
        for (const KeyPath& key : keysOf(form)) {
            SCOPED_TRACE(key.path);
            // Each key is probed alone, removed or set to null, on a fresh copy of the form.
            auto missing = decodeLike(c.report, without(form, key.pointer));
            auto null = decodeLike(c.report, with(form, key.pointer, nullptr));
            // A refusal marks the field required. The exact sentence names the key path, and null
            // must be refused too, with a sentence naming the same path.
            if (!missing) {
                refused.insert(fieldOf(key.path));
                EXPECT_EQ(missing.error(), "No value for the required key \"" + key.path + "\".");
                ASSERT_FALSE(null.has_value());
                EXPECT_NE(null.error().find(" at \"" + key.path + "\" but found null."), std::string::npos)
                    << null.error();
                continue;
            }
            // An optional key left out: the rest reads back unchanged, and null reads as absent.
            EXPECT_EQ(formOf(*missing), without(form, key.pointer));
            EXPECT_EQ(null, missing);
        }
        // Collapsing indices counts a field refused at runs[0] and runs[1] once. The set must
        // match exactly, so an unlisted required key fails as well as a listed key that decodes
        // without it.
        EXPECT_EQ(refused, c.requiredFields);
    }
}

// The wire form is written around the report text; it must equal writing the
// whole result tree, byte for byte.
TEST(ReportJSON, EveryToolResultIsWrittenAsItsTreeWouldBe) {
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.label);
        // toolResult can fail, so its success is asserted before the text is written.
        const auto result = std::visit([](const auto& report) { return report.toolResult(); }, c.report);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->toJSONText(), platform::mcp::writeJSON(testing::toolResultTree(*result)));
    }
    // A failure text with a non-ASCII letter, a backslash and a newline exercises escaping on both
    // writing paths.
    const auto failure = ToolResult::failure("Orvanta has no tool named \"caf\u00e9 \\ \n\".");
    EXPECT_EQ(failure.toJSONText(), platform::mcp::writeJSON(testing::toolResultTree(failure)));
}

// The text is written straight from the record; it must equal writing its
// tree, and a record the tree writer refuses is refused with the same sentence.
TEST(ReportJSON, EveryReportTextIsItsTreeWrittenFailuresIncluded) {
    const auto sameAsTree = [](const auto& report) {
        // Comparing against the tree writer given the same not-text sentence covers both a written
        // text and a refused one.
        EXPECT_EQ(report.jsonText(), testing::treeReportText(testing::reportTree(report), report.notTextSentence));
    };
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.label);
        std::visit(sameAsTree, c.report);
    }
    const RunDetailsReport details = RunDetailsReport::make(testing::fullDetails());
    // At least two actions are needed because a spoiler edits actions[1].
    ASSERT_GE(details.actions.size(), 2u);
    const double nan = std::nan("");
    // Each spoiler plants a value the text writer refuses: a NaN or infinite duration, or text
    // that is not valid UTF-8.
    const std::function<void(RunDetailsReport&)> spoilers[] = {
        [&](RunDetailsReport& report) { report.actions[1].durationSeconds = nan; },
        [&](RunDetailsReport& report) { report.run.branch = "Caf\xC3"; },
        // The number is found first, though the text comes first in key order.
        [&](RunDetailsReport& report) {
            report.run.appName = "\xFF";
            report.actions[0].durationSeconds = -std::numeric_limits<double>::infinity();
        },
    };
    for (const auto& spoil : spoilers) {
        // Each spoiler works on a fresh copy, so spoilers do not pile up.
        RunDetailsReport spoiled = details;
        spoil(spoiled);
        // Confirms the spoiler was refused, so sameAsTree compares refusal sentences rather than
        // two texts.
        ASSERT_FALSE(spoiled.jsonText().has_value());
        sameAsTree(spoiled);
    }
}

TEST(ReportJSON, ReadsEachKindStrictlyAndNamesTheKeyThatFails) {
    const json runs = testing::reportTree(ListRunsReport::make({{testing::fullRun()}, {}}, {}));
    const json details = testing::reportTree(RunDetailsReport::make(testing::fullDetails()));
    struct Case {
        const json* form;
        const char* pointer;
        json value;
        const char* failure;  // nullptr: the value is read
    };
    // A null failure means the value is accepted. 2.0 and the lowest signed 64-bit value held as
    // doubles are whole and in range. 2.5 is not whole, and 1e19 and the largest unsigned 64-bit
    // value exceed the signed maximum of about 9.22e18. Each sentence names what was found: a
    // text, true, an array, an object, or the number itself.
    const Case cases[] = {
        {&runs, "/totalCount", 2.0, nullptr},
        {&runs, "/totalCount", -9223372036854775808.0, nullptr},
        {&runs, "/runs/0/durationSeconds", 675, nullptr},
        {&runs, "/runs/0/durationSeconds", 0.25, nullptr},
        {&runs, "/totalCount", 2.5,
         R"(Expected a whole number that fits in 64 bits at "totalCount" but found the number 2.5.)"},
        {&runs, "/totalCount", 1e19,
         R"(Expected a whole number that fits in 64 bits at "totalCount" but found the number 1e+19.)"},
        {&runs, "/totalCount", 18446744073709551615ull,
         R"(Expected a whole number that fits in 64 bits at "totalCount" but found the number 18446744073709551615.)"},
        {&runs, "/totalCount", "3", R"(Expected a whole number that fits in 64 bits at "totalCount" but found a text.)"},
        {&runs, "/runs/0/number", true,
         R"(Expected a whole number that fits in 64 bits at "runs[0].number" but found true.)"},
        {&runs, "/runs/0/isComplete", 1, R"(Expected true or false at "runs[0].isComplete" but found the number 1.)"},
        {&runs, "/runs/0/isComplete", "true", R"(Expected true or false at "runs[0].isComplete" but found a text.)"},
        {&runs, "/runs/0/durationSeconds", "675", R"(Expected a number at "runs[0].durationSeconds" but found a text.)"},
        {&runs, "/runs/0/id", 5, R"(Expected a text at "runs[0].id" but found the number 5.)"},
        {&runs, "/runs/0/status", json::array({"SUCCEEDED"}), R"(Expected a text at "runs[0].status" but found an array.)"},
        {&runs, "/runs/0/status", "succeeded", R"(The text at "runs[0].status" names no case.)"},
        {&runs, "/runs", json::object(), R"(Expected an array at "runs" but found an object.)"},
        {&runs, "/failures", "none", R"(Expected an array at "failures" but found a text.)"},
        {&details, "/run/sourceCommit", "0a1b2c3", R"(Expected an object at "run.sourceCommit" but found a text.)"},
        {&details, "/run/sourceCommit/webURL", false,
         R"(Expected a text at "run.sourceCommit.webURL" but found false.)"},
        {&details, "/actions/1/issueCounts/testFailureCount", 3.5,
         R"(Expected a whole number that fits in 64 bits at "actions[1].issueCounts.testFailureCount" but found the number 3.5.)"},
        {&details, "/actions/0/artifacts/1", 7, R"(Expected an object at "actions[0].artifacts[1]" but found the number 7.)"},
        {&details, "/actions/0/artifacts/0/fileSize", "1 MB",
         R"(Expected a whole number that fits in 64 bits at "actions[0].artifacts[0].fileSize" but found a text.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        const json form = with(*c.form, Pointer(c.pointer), c.value);
        // Which form the case edits picks the report type to decode as.
        auto decoded = c.form == &runs ? decodeLike(ListRunsReport{}, form) : decodeLike(RunDetailsReport{}, form);
        if (c.failure == nullptr) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error();
            // Compared as doubles so that integer and fractional replacements read back alike.
            EXPECT_EQ(formOf(*decoded)[Pointer(c.pointer)].get<double>(), c.value.get<double>());
        } else {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), c.failure);
        }
    }
    // A non-object top level is refused. Only the start of the sentence is checked, since the rest
    // names what was found.
    for (const json& notAnObject : {json::array(), json(nullptr), json("report")}) {
        SCOPED_TRACE(notAnObject.dump());
        auto decoded = ListAppsReport::fromJSON(notAnObject);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().rfind("Expected an object at the top level but found ", 0), 0u) << decoded.error();
    }
}

TEST(ReportJSON, WritesWholeDurationsAsIntegersAndKeepsOthers) {
    // fullRun's duration of 675 is whole, so it is written as an integer; 12.5 must stay a
    // fraction.
    ServiceBuildRun run = testing::fullRun();
    const json whole = testing::reportTree(ListRunsReport::make({{run}, {}}, {}));
    EXPECT_TRUE(whole["runs"][0]["durationSeconds"].is_number_integer());
    EXPECT_EQ(whole["runs"][0]["durationSeconds"], 675);
    run.durationSeconds = 12.5;
    const json fraction = testing::reportTree(ListRunsReport::make({{run}, {}}, {}));
    EXPECT_EQ(fraction["runs"][0]["durationSeconds"].get<double>(), 12.5);
}

}  // namespace
}  // namespace orvanta
