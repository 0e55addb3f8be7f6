/*
 * Exercises RunDetailsTool against FakeProviders. It covers argument checks that fail before any
 * request, trimming of the three identifiers, the exact text written for full and partial run
 * details, and how service errors and values that are not UTF-8 become failure results. Tests set
 * runDetailsReply before calling and read runDetailsRequests or requestCount afterwards.
 * RunDetailsReport::make is also checked for keeping the record's order.
 */
#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/RunDetailsReport.h"
#include "OrvantaMCPHost/Tools/RunDetailsTool.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::bareRun;
using testing::FakeProviders;
using testing::fullDetails;
using testing::RunDetailsRequest;
using testing::runToCompletion;

class RunDetailsToolTest : public ::testing::Test {
protected:
    // Drives tool.call through runToCompletion to its finished ToolResult.
    ToolResult call(json arguments) { return runToCompletion(tool.call(std::move(arguments))); }

    static json named(const char* appID, const char* workflowID, const char* runID) {
        return {{"appID", appID}, {"workflowID", workflowID}, {"runID", runID}};
    }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    // Declared after provider so the shared fake exists when the tool is built; the fixture keeps
    // its own pointer to set replies and read requests.
    RunDetailsTool tool{provider};
};

TEST_F(RunDetailsToolTest, RequiresAllThreeIdentifiersInOrder) {
    struct Case {
        const char* label;
        json arguments;
        const char* sentence;
    };
    // Checks run in the order appID, workflowID, runID, so the number appID fails on its type
    // before the missing workflowID is reported. Blank or null counts as missing; any other
    // non-string gets the type sentence.
    const Case cases[] = {
        {"nothing", json::object(), "appID is required."},
        {"only the app", {{"appID", "A1"}}, "workflowID is required."},
        {"app as a number, workflow missing too", {{"appID", 7}}, "appID must be a string."},
        {"blank run", named("A1", "W1", "   "), "runID is required."},
        {"null workflow", {{"appID", "A1"}, {"workflowID", nullptr}, {"runID", "R1"}}, "workflowID is required."},
        {"run as an object", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", json::object()}}, "runID must be a string."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.arguments), ToolResult::failure(c.sentence));
    }
    // None of the failing cases may reach the provider.
    EXPECT_EQ(provider->requestCount(), 0u);
}

TEST_F(RunDetailsToolTest, PassesTrimmedIdentifiersOnUnchecked) {
    // Spaces and a newline are trimmed from each side, while the slashes inside the run identifier
    // are passed on untouched.
    EXPECT_FALSE(call(named(" A1 ", "\nW1", "A1/W1/R1 ")).isError);
    EXPECT_EQ(provider->runDetailsRequests, (std::vector<RunDetailsRequest>{{"A1", "W1", "A1/W1/R1"}}));
}

TEST_F(RunDetailsToolTest, WritesTheFullRunByteForByte) {
    provider->runDetailsReply = fullDetails();
    ToolResult result = call(named("A1", "W1", "R1"));
    // In the expected text, 12.5 keeps its fraction while 695 and 675 print whole, and the .9 in
    // createdDate doesn't show. Absent counts and fields leave no key, a zero count and the empty
    // destinationCommit still appear, and S2, which never sets isRequiredToPass, writes false.
    EXPECT_EQ(
        result.text,
        R"({"actions":[{"actionType":"ARCHIVE","artifacts":[{"downloadURL":"https://download.example.com/a/b?sig=1",)"
        R"("fileName":"Sample.xcarchive.zip","fileSize":1048576,"fileType":"ARCHIVE"},{"fileName":"Logs.zip",)"
        R"("fileType":"STAPLED_NOTARIZED_ARCHIVE"}],"durationSeconds":695,"finishedDate":"2025-06-02T08:41:15Z",)"
        R"("id":"S1","isRequiredToPass":true,"issueCounts":{"errorCount":2,"warningCount":0},"name":"Archive - iOS",)"
        R"("startedDate":"2025-06-02T08:29:40Z","status":"FAILED"},{"actionType":"TEST","artifacts":[],)"
        R"("artifactsFailure":"The files could not be listed.","durationSeconds":12.5,"id":"S2",)"
        R"("isRequiredToPass":false,"issueCounts":{"testFailureCount":3},"status":"CANCELED"}],)"
        R"("run":{"appID":"A1","appName":"Sample","branch":"main","commitMessage":"Example message.",)"
        R"("commitSHA":"0a1b2c3","createdDate":"2025-06-02T08:29:40Z","destinationCommit":{},)"
        R"("durationSeconds":675,"finishedDate":"2025-06-02T08:41:15Z","gitReferenceID":"GR1","id":"A1/W1/R1",)"
        R"("isComplete":true,"number":42,"pullRequestID":"P1","runID":"R1",)"
        R"("sourceCommit":{"authorName":"Ada","commitSHA":"0a1b2c3","committerName":"Grace",)"
        R"("message":"Example message.","webURL":"https://git.example.com/c/0a1b2c3"},)"
        R"("startReason":"PULL_REQUEST_UPDATE","startedDate":"2025-06-02T08:30:00Z","status":"SUCCEEDED",)"
        R"("workflowID":"W1","workflowName":"Release"}})");
    EXPECT_TRUE(result.isStructured);
}

TEST_F(RunDetailsToolTest, KeepsTheBreakdownFailureBesideWhateverActionsHold) {
    struct Case {
        const char* label;
        ServiceBuildRunDetails details;
        const char* text;
    };
    // Starts from a run with only the required fields, so each expected text has the fewest keys;
    // bothKinds copies failedSteps and adds one step.
    ServiceBuildRunDetails failedSteps = testing::details(bareRun("R1"));
    failedSteps.actionsFailureMessage = "Example message.";
    ServiceBuildRunDetails bothKinds = failedSteps;
    bothKinds.actions = {testing::action("S1")};
    bothKinds.actions[0].isRequiredToPass = true;
    // actionsFailure is written beside actions whether or not the list is empty, and a step with
    // only an id and the flag writes just those two keys.
    const Case cases[] = {
        {"only the required run fields", testing::details(bareRun("R1")),
         R"({"actions":[],"run":{"appID":"A1","appName":"Sample","id":"A1/W1/R1","isComplete":false,"runID":"R1",)"
         R"("workflowID":"W1","workflowName":"Release"}})"},
        {"steps failed to load", failedSteps,
         R"({"actions":[],"actionsFailure":"Example message.","run":{"appID":"A1","appName":"Sample",)"
         R"("id":"A1/W1/R1","isComplete":false,"runID":"R1","workflowID":"W1","workflowName":"Release"}})"},
        {"steps and the sentence", bothKinds,
         R"({"actions":[{"id":"S1","isRequiredToPass":true}],"actionsFailure":"Example message.",)"
         R"("run":{"appID":"A1","appName":"Sample","id":"A1/W1/R1","isComplete":false,"runID":"R1",)"
         R"("workflowID":"W1","workflowName":"Release"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        provider->runDetailsReply = c.details;
        EXPECT_EQ(call(named("A1", "W1", "R1")).text, c.text);
    }
}

TEST(RunDetailsReport, KeepsTheRecordsOrderOfStepsAndFiles) {
    using Artifact = ServiceBuildAction::Artifact;
    ServiceBuildRunDetails details = testing::details(bareRun("R1"));
    // Steps go in as S3, S1, S2, and each gets z.log before a.zip, so any sorting would show in
    // the checks below.
    for (const char* id : {"S3", "S1", "S2"}) {
        ServiceBuildAction action = testing::action(id);
        action.artifacts = std::vector<Artifact>{{std::nullopt, "z.log", Artifact::FileType::logBundle, std::nullopt},
                                                 {std::nullopt, "a.zip", Artifact::FileType::archive, std::nullopt}};
        details.actions.push_back(action);
    }
    RunDetailsReport report = RunDetailsReport::make(details);
    ASSERT_EQ(report.actions.size(), 3u);
    EXPECT_EQ(report.actions[0].id, "S3");
    EXPECT_EQ(report.actions[2].id, "S2");
    EXPECT_EQ(report.actions[1].artifacts->at(0).fileName, "z.log");
    EXPECT_EQ(report.actions[1].artifacts->at(0).fileType, ServiceBuildAction::Artifact::FileType::logBundle);
    // With no failure message on the record, artifactsFailure stays empty even though artifacts is
    // set.
    EXPECT_FALSE(report.actions[1].artifactsFailure.has_value());
}

TEST_F(RunDetailsToolTest, TheCompanionsOwnSentenceIsTheFailure) {
    // The service's own message becomes the failure sentence unchanged.
    provider->runDetailsReply =
        unexpected(ServiceClientError::service(ServiceError::message("No run R9 in workflow W1.")));
    EXPECT_EQ(call(named("A1", "W1", "R9")), ToolResult::failure("No run R9 in workflow W1."));

    ServiceBuildRunDetails details = fullDetails();
    details.actions[1].name = "Test \xC0\x80";  // an overlong encoding is not UTF-8
    // One bad value in a step fails the whole call with the run report's sentence rather than
    // giving a partial result.
    provider->runDetailsReply = details;
    EXPECT_EQ(call(named("A1", "W1", "R1")), ToolResult::failure("The build run could not be encoded as text."));
}

}  // namespace
}  // namespace orvanta
