// The companion wire text, description texts and decoding failure texts of
// every message and record type, over the sample data, the fuzz seeds and
// every broken variant of them, compared byte for byte with the captured
// transcript: reshaping the coder must not change a byte the companion or a
// user sees.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"
#include "OrvantaMCPService/Records/DescriptionText.h"
#include "tests/support/CompanionSeeds.h"
#include "tests/support/CompanionTypes.h"
#include "tests/support/GoldenFile.h"

namespace orvanta {
namespace {

using Ordered = nlohmann::ordered_json;

// One line per outcome: what was read, then what it encodes to and how it
// describes itself, or why it can't be read.
template <class T>
std::string transcriptOf(std::string_view text) {
    // Each entry starts with the input verbatim, so a change in the transcript points straight at
    // its text.
    std::string out = std::string("in:   ") + std::string(text) + "\n";
    const auto value = decodeMessage<T>(text);
    // A failed decode writes only the failure line; there is no wire or text line.
    if (!value) {
        return out + "fail: " + value.error().descriptionText() + "\n";
    }
    // The decoded value is encoded again. An encoding failure goes into the transcript instead of
    // failing the test, so it is pinned like any other output.
    const auto wire = encodeMessage(*value);
    out += "wire: " + (wire ? *wire : "<unencodable: " + wire.error().descriptionText() + ">") + "\n";
    // Only types that have a description text get a text line, which is chosen at compile time.
    if constexpr (testing::hasDescriptionText<T>) {
        out += "text: " + companion::descriptionText(*value) + "\n";
    }
    return out;
}

using Transcriber = std::function<std::string(std::string_view)>;

// The transcript's name of each of CompanionTypes, in its order.
constexpr auto typeNames = std::to_array<std::string_view>({
    "AppRequest",
    "AppResponse",
    "ServiceRequest",
    "ServiceResponse",
    "ServiceError",
    "ServiceApp",
    "ServiceAppFailure",
    "ServiceWorkflow",
    "ServiceWorkflow.Version",
    "ServiceWorkflowFailure",
    "ServiceWorkflowList",
    "ServiceBuildRun",
    "ServiceBuildRun.Status",
    "ServiceBuildRun.StartReason",
    "ServiceBuildRunDateRange",
    "ServiceBuildRunList",
    "ServiceBuildAction",
    "ServiceBuildAction.ActionType",
    "ServiceBuildAction.IssueCounts",
    "ServiceBuildAction.Artifact",
    "ServiceBuildAction.Artifact.FileType",
    "ServiceBuildRunDetails",
    "ServiceBuildRunDetails.Commit",
    "ServiceConnectionStatus",
    "ServiceConnectionStatus.Credentials",
    "ServiceConnectionStatus.Session",
    "ServiceConnectionStatus.Verification",
    "MCPServerVersion",
    "[MCPServerVersion]",
});
// This keeps the name table and the type list the same length. Their order must still match by
// hand, because the same index is passed to visitCompanionType.
static_assert(typeNames.size() == testing::CompanionTypes::size);

// Each type's name and transcriber, in the order of CompanionTypes.
const std::vector<std::pair<std::string, Transcriber>>& types() {
    // The list is built on the first call and kept in a function-local static for every later
    // test.
    static const auto list = [] {
        std::vector<std::pair<std::string, Transcriber>> named;
        for (std::size_t index = 0; index < typeNames.size(); ++index) {
            // visitCompanionType calls the lambda with T bound to the type at index, which pairs
            // each name with that type's transcriptOf.
            testing::visitCompanionType(
                index, [&]<class T>() { named.emplace_back(std::string(typeNames[index]), transcriptOf<T>); });
        }
        return named;
    }();
    return list;
}

// Inputs by type name, in the order they were found.
using Inputs = std::map<std::string, std::vector<std::string>>;

// Dumping an ordered_json keeps keys in the order parsing inserted them, so each input keeps the
// key order of its source.
void add(Inputs& inputs, const std::string& type, const Ordered& json) { inputs[type].push_back(json.dump()); }

void addEach(Inputs& inputs, const std::string& type, const Ordered& list) {
    for (const auto& element : list) {
        add(inputs, type, element);
    }
}

// The records inside a reply, each under its own type.
void addRecords(Inputs& inputs, const Ordered& response) {
    // Each reply holds its payload under "_0" inside the key that names its case. Every record
    // found inside is added again under its own type, and its nested values are added under
    // theirs.
    if (response.contains("apps")) {
        addEach(inputs, "ServiceApp", response["apps"]["_0"]);
    }
    if (response.contains("workflows")) {
        const auto& list = response["workflows"]["_0"];
        add(inputs, "ServiceWorkflowList", list);
        addEach(inputs, "ServiceAppFailure", list["failures"]);
        for (const auto& workflow : list["workflows"]) {
            add(inputs, "ServiceWorkflow", workflow);
            // The two version fields are optional, so only those present become inputs.
            for (const char* key : {"xcodeVersion", "macOSVersion"}) {
                if (workflow.contains(key)) {
                    add(inputs, "ServiceWorkflow.Version", workflow[key]);
                }
            }
        }
    }
    // Run lists and run details both hold runs, so both go through this one helper.
    const auto addRun = [&](const Ordered& run) {
        add(inputs, "ServiceBuildRun", run);
        if (run.contains("status")) {
            add(inputs, "ServiceBuildRun.Status", run["status"]);
        }
        if (run.contains("startReason")) {
            add(inputs, "ServiceBuildRun.StartReason", run["startReason"]);
        }
    };
    if (response.contains("runs")) {
        const auto& list = response["runs"]["_0"];
        add(inputs, "ServiceBuildRunList", list);
        addEach(inputs, "ServiceWorkflowFailure", list["failures"]);
        for (const auto& run : list["runs"]) {
            addRun(run);
        }
    }
    if (response.contains("runDetails")) {
        const auto& details = response["runDetails"]["_0"];
        add(inputs, "ServiceBuildRunDetails", details);
        addRun(details["run"]);
        for (const char* key : {"sourceCommit", "destinationCommit"}) {
            if (details.contains(key)) {
                add(inputs, "ServiceBuildRunDetails.Commit", details[key]);
            }
        }
        for (const auto& action : details["actions"]) {
            add(inputs, "ServiceBuildAction", action);
            if (action.contains("actionType")) {
                add(inputs, "ServiceBuildAction.ActionType", action["actionType"]);
            }
            if (action.contains("issueCounts")) {
                add(inputs, "ServiceBuildAction.IssueCounts", action["issueCounts"]);
            }
            // value() with an empty default treats a missing artifacts key as an empty list.
            for (const auto& artifact : action.value("artifacts", Ordered::array())) {
                add(inputs, "ServiceBuildAction.Artifact", artifact);
                if (artifact.contains("fileType")) {
                    add(inputs, "ServiceBuildAction.Artifact.FileType", artifact["fileType"]);
                }
            }
        }
    }
    if (response.contains("connectionStatus")) {
        const auto& status = response["connectionStatus"]["_0"];
        add(inputs, "ServiceConnectionStatus", status);
        add(inputs, "ServiceConnectionStatus.Session", status["session"]);
        add(inputs, "ServiceConnectionStatus.Verification", status["verification"]);
        // Credentials are optional, unlike session and verification above.
        if (status.contains("credentials")) {
            add(inputs, "ServiceConnectionStatus.Credentials", status["credentials"]);
        }
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // The file is opened in binary mode and read as raw bytes, so the fixture text is not altered.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every object input once more with each key left out, null and of each wrong kind.
std::vector<std::string> brokenVariants(const std::string& text) {
    std::vector<std::string> variants;
    // ordered_json keeps the input's key order, so each variant differs from its input only at the
    // changed key.
    const Ordered json = Ordered::parse(text);
    // Inputs that are not objects get four fixed replacements instead: a wrong string, null, a
    // number and an empty object.
    if (!json.is_object()) {
        for (const char* other : {"\"nonsense\"", "null", "1", "{}"}) {
            variants.emplace_back(other);
        }
        return variants;
    }
    // For each key, one variant leaves it out and seven replace it with null, a string, a
    // fraction, a boolean, an empty array, an empty object and INT64_MIN. So every field meets
    // every JSON kind: {"a":1} yields {} plus seven changed copies.
    for (const auto& [key, value] : json.items()) {
        Ordered without = json;
        without.erase(key);
        variants.push_back(without.dump());
        for (const Ordered& wrong : {Ordered(nullptr), Ordered("x"), Ordered(4.5), Ordered(true), Ordered::array(),
                                     Ordered::object(), Ordered(-9223372036854775807LL - 1)}) {
            Ordered changed = json;
            changed[key] = wrong;
            variants.push_back(changed.dump());
        }
    }
    return variants;
}

Inputs allInputs() {
    Inputs inputs;
    // ORVANTA_FIXTURES_DIR comes from the build. Each rule in the sample holds a request and may
    // hold a response.
    const auto sample = Ordered::parse(readFile(std::string(ORVANTA_FIXTURES_DIR) + "/sample.json"));
    for (const auto& rule : sample["rules"]) {
        add(inputs, "AppRequest", rule["request"]);
        if (rule.contains("response")) {
            add(inputs, "AppResponse", rule["response"]);
            addRecords(inputs, rule["response"]);
        }
    }
    // The fuzz seeds, each under the type its first byte names.
    for (const auto& seed : testing::companionSeeds()) {
        if (seed.namesType()) {
            // typeIndex indexes typeNames, which follows the order of CompanionTypes.
            inputs[std::string(typeNames[seed.typeIndex()])].push_back(seed.text());
        }
    }
    // Edge cases of the wire rules, and texts that name no case.
    const std::vector<std::pair<std::string, std::string>> edges = {
        {"AppRequest", R"({"runs":{"appID":"123","dateRange":"lastWeek"}})"},
        {"AppRequest", R"({"runs":{"appID":null,"dateRange":"today"}})"},
        {"AppRequest", R"({"runs":{"appID":"1"}})"},
        {"AppRequest", R"({"runs":{"appID":"1","dateRange":"lastDecade"}})"},
        {"AppRequest", R"({"ping":{"x":1}})"},
        {"AppRequest", R"({"ping":null})"},
        {"AppRequest", R"({"ping":"x"})"},
        {"AppRequest", R"({"connectionStatus":{"verify":1}})"},
        {"AppRequest", R"({"ping":{},"apps":{}})"},
        {"AppRequest", R"([])"},
        {"AppRequest", R"({"ping":{})"},
        {"AppRequest", "{\"workflows\":{\"appID\":\"\xff\"}}"},
        {"AppResponse", R"({"failure":{"_0":{"locked":{}}}})"},
        {"AppResponse", R"({"failure":{"_0":{"locked":{},"signedOut":{}}}})"},
        {"AppResponse", R"({"ok":{}})"},
        {"AppResponse", R"({"apps":{"_0":[{"id":"1","name":"Demo","bundleID":"demo","latestBuildDate":757382400.5}]}})"},
        {"AppResponse", R"({"apps":{"_0":[{"id":"1","name":"Demo","bundleID":"demo","latestBuildDate":-978307200}]}})"},
        {"AppResponse", R"({"apps":{"_0":[{"id":"1","name":"Demo","bundleID":"demo","latestBuildDate":1e300}]}})"},
        {"AppResponse", R"({"apps":{"_0":{}}})"},
        {"ServiceResponse", R"({"ok":{},"trace":"abc"})"},
        {"ServiceResponse", R"({"ok":{},"ping":{}})"},
        {"ServiceResponse", R"({})"},
        {"ServiceResponse", R"({"ok":{},"echo":{"message":"x"}})"},
        {"ServiceResponse", R"({"serverInfo":{"version":"1.2.3"}})"},
        {"ServiceResponse", R"({"echo":{"message":"a/b \"q\" \\ \n\t\u0001 Café ✓ \ud83d\ude00"}})"},
        {"ServiceRequest", R"({"setHTTPPort":{"port":4.2e1}})"},
        {"ServiceRequest", R"({"setHTTPPort":{"port":42.5}})"},
        {"ServiceRequest", R"({"setHTTPPort":{"port":1e400}})"},
        {"ServiceRequest", R"({"setHTTPPort":{"port":-9223372036854775809}})"},
        {"ServiceRequest", R"({"registerApp":{}})"},
        {"ServiceRequest", R"({"serverInfo":{}})"},
        {"ServiceRequest", R"({"httpEndpoint":{}})"},
        {"ServiceError", R"({"message":{"_0":"The MCP endpoint isn't listening."}})"},
        {"ServiceError", R"({"unsupportedRequest":{"_0":"ping"}})"},
        {"ServiceError", R"({"signedOut":{}})"},
        {"ServiceError", R"({"locked":{}})"},
        {"ServiceError", R"({"appUnavailable":{"_0":"Orvanta isn't running"}})"},
        {"ServiceError", R"({"locked":{},"note":"x"})"},
        {"ServiceError", R"({"locked":{"_0":"x"}})"},
        {"ServiceError", R"({})"},
        {"ServiceError", R"({"locked":{},"signedOut":{}})"},
        {"ServiceError", R"({"Locked":{}})"},
        {"ServiceError", R"({"locked":[]})"},
        {"ServiceError", R"({"message":{}})"},
        {"ServiceError", R"({"message":{"_0":5}})"},
        {"ServiceError", R"({"message":{"_0":null}})"},
        {"ServiceConnectionStatus", R"({"session":"signedOut","verification":"notRequested"})"},
        {"ServiceConnectionStatus",
         R"({"session":"ready","credentials":{"isBiometricProtected":true,"isCredentialSyncEnabled":false},"verification":"rejected","verificationMessage":"Example message."})"},
        {"ServiceConnectionStatus", R"({"session":"Ready","verification":"notRequested"})"},
        {"ServiceConnectionStatus", R"({"session":"ready","credentials":{"isBiometricProtected":true},"verification":"skipped"})"},
        {"ServiceBuildAction",
         R"({"id":"S1","name":"Archive - iOS","actionType":"ARCHIVE","status":"FAILED","startedDate":770545780,"finishedDate":770546475,"durationSeconds":695,"isRequiredToPass":true,"issueCounts":{"errorCount":2,"warningCount":0},"artifacts":[{"fileName":"Example.zip","fileType":"LOG_BUNDLE","fileSize":1048576}]})"},
        {"ServiceBuildAction", R"({"id":"S1","actionType":"build","isRequiredToPass":true})"},
        {"ServiceBuildAction", R"({"id":"S1","isRequiredToPass":true,"artifacts":[]})"},
        {"ServiceBuildAction", R"({"id":"S1","isRequiredToPass":true,"issueCounts":{"errorCount":2.5}})"},
        {"ServiceBuildRunDetails",
         R"({"run":{"id":"A1\/W1\/R1","runID":"R1","appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","isComplete":true},"actions":[],"actionsFailureMessage":"Example message.","sourceCommit":{}})"},
        {"ServiceBuildRunDateRange", R"("lastThreeMonths")"},
        {"ServiceBuildRunDateRange", R"("lastyear")"},
        {"ServiceBuildRunDateRange", R"(" lastYear")"},
        {"ServiceWorkflow.Version", R"({})"},
        {"MCPServerVersion",
         R"({"version":"1.2.0","build":"42","releaseDate":"2025-01-01","minimumSystemVersion":"14.0","minimumAppVersion":"2.0","url":"https://example.com/a/b.zip","size":1048576,"sha256":"ab12","notes":"Fixes / more"})"},
        {"MCPServerVersion", R"({"version":"1.2.0"})"},
        {"[MCPServerVersion]",
         R"([{"version":"1.2.0","build":"42","releaseDate":"2025-01-01","minimumSystemVersion":"14.0","minimumAppVersion":"2.0","url":"https://example.com/a/b.zip","size":1048576,"sha256":"ab12","notes":"n"}])"},
    };
    // Edge texts are added after the sample and seed inputs of their type, so their transcript
    // lines come after those.
    for (const auto& [type, text] : edges) {
        inputs[type].push_back(text);
    }
    return inputs;
}

bool isMessage(const std::string& type) {
    // These four are the message types: the outer request and reply types, as opposed to the
    // records and values carried inside them.
    return type == "AppRequest" || type == "AppResponse" || type == "ServiceRequest" || type == "ServiceResponse";
}

TEST(CompanionGolden, EveryTypeReadsWritesAndDescribesAsCaptured) {
    const Inputs inputs = allInputs();
    std::string transcript;
    // The order of types() fixes the order of the transcript's sections.
    for (const auto& [type, transcribe] : types()) {
        const auto found = inputs.find(type);
        // Every type must have at least one input, otherwise the test stops here.
        ASSERT_NE(found, inputs.end()) << "no input for " << type;
        transcript += "== " + type + "\n";
        for (const std::string& text : found->second) {
            transcript += transcribe(text);
        }
        if (isMessage(type)) {
            // Message types get no broken variants; only record and value types do.
            continue;
        }
        // Broken variants of the first well-formed input only: enough to reach every field's failure.
        for (const std::string& text : found->second) {
            // accept() skips inputs that are not valid JSON, because brokenVariants parses with
            // nlohmann's throwing parse.
            if (nlohmann::json::accept(text)) {
                for (const std::string& variant : brokenVariants(text)) {
                    transcript += transcribe(variant);
                }
                break;
            }
        }
    }
    // The whole transcript is compared in one piece against the captured companion.txt.
    testing::expectGolden("companion.txt", transcript);
}

// What a caller reads when the companion answers a case it did not ask for.
TEST(CompanionGolden, UnexpectedRepliesDescribeWhatArrived) {
    std::string transcript;
    const auto describe = [&](const auto& result) {
        // A result that matched is written as "expected"; otherwise its display message is
        // recorded.
        transcript += result ? std::string("expected\n") : "fail: " + result.error().displayMessage() + "\n";
    };
    const Inputs inputs = allInputs();
    for (const std::string& text : inputs.at("AppResponse")) {
        // Only AppResponse inputs that decode are tried; the others are skipped.
        const auto response = decodeMessage<AppResponse>(text);
        if (!response) {
            continue;
        }
        transcript += "== " + std::string(response->caseName()) + "\n";
        // Every expectation is tried on every reply, so the transcript shows what each one reports
        // for a case it did not match.
        describe(response->expectOK());
        describe(response->expectApps());
        describe(response->expectWorkflows());
        describe(response->expectRuns());
        describe(response->expectRunDetails());
        describe(response->expectConnectionStatus());
    }
    // These replies are built in code, one for each case the four expectations below distinguish,
    // plus a failure.
    for (const ServiceResponse& response :
         {ServiceResponse::ok(), ServiceResponse::serverInfo("1.0"), ServiceResponse::echo("a/\"b\""),
          ServiceResponse::httpEndpoint(8723, true), ServiceResponse::failure(ServiceError::locked())}) {
        transcript += "== " + response.descriptionText() + "\n";
        describe(response.expectOK());
        describe(response.expectServerInfo());
        describe(response.expectEcho());
        describe(response.expectHTTPEndpoint());
    }
    testing::expectGolden("unexpected-replies.txt", transcript);
}

}  // namespace
}  // namespace orvanta
