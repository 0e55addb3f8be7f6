#include "OrvantaMCPHost/Tools/RunDetailsTool.h"

#include "OrvantaMCPHost/Tools/BuildRunSchema.h"
#include "OrvantaMCPHost/Tools/RunDetailsReport.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

using namespace schema;

nlohmann::json commitSchema(std::string_view description) {
    return object(
        {
            {"commitSHA", typed("string")},
            {"message", typed("string")},
            {"webURL", typed("string", "Where the commit can be read in the hosting provider.")},
            {"authorName", typed("string")},
            {"committerName", typed("string")},
        },
        {}, description);
}

// The run as list_runs reports it, with what only the details carry.
nlohmann::json runSchema() {
    return buildRunSchema({
        {"createdDate", dateTime("When Apple created the run, which precedes startedDate by however long it "
                                 "waited for a build host.")},
        {"sourceCommit", commitSchema("The head commit of the branch the run built, when the account reported it.")},
        {"destinationCommit",
         commitSchema("The head commit of the branch a pull request targeted. Absent for other runs.")},
        {"gitReferenceID",
         typed("string", "The identifier of the branch or tag the run built, as the account knows it.")},
    });
}

nlohmann::json actionSchema() {
    nlohmann::json issueCounts = object(
        {
            {"errorCount", typed("integer")},
            {"warningCount", typed("integer")},
            {"analyzerWarningCount", typed("integer")},
            {"testFailureCount", typed("integer")},
        },
        {},
        "What the step recorded. Absent while it is still running, and a count is absent when the account reported "
        "none for it.");
    nlohmann::json artifact = object({
        {"downloadURL", typed("string",
                              "Where to download the file from. This is a short-lived App Store Connect link, so it "
                              "has to be followed before it expires rather than stored. Absent when the account "
                              "named the file but offered no link for it.")},
        {"fileName", typed("string")},
        {"fileType", stringEnum(rawValues<ServiceBuildAction::Artifact::FileType>(), "What kind of file it is.")},
        {"fileSize", typed("integer", "The file's size in bytes.")},
    });
    return object(
        {
            {"id", typed("string")},
            {"name", typed("string")},
            {"actionType", stringEnum(rawValues<ServiceBuildAction::ActionType>(), "What the step does.")},
            {"status", stringEnum(rawValues<ServiceBuildRun::Status>(), "The step's state, reported the same way a run's is.")},
            {"startedDate", dateTime()},
            {"finishedDate", dateTime()},
            {"durationSeconds", typed("number", "How long the step took. Absent until it has both started and finished.")},
            {"isRequiredToPass", typed("boolean", "Whether the run fails when this step does.")},
            {"issueCounts", std::move(issueCounts)},
            {"artifacts", array(std::move(artifact),
                                "The files the step produced, in file-type then file-name order. Empty for a step "
                                "that produced none.")},
            {"artifactsFailure", typed("string",
                                       "Why the step's files could not be fetched, so an empty artifacts is not "
                                       "mistaken for a step that produced none. Absent when they were fetched.")},
        },
        {"id", "isRequiredToPass"});
}

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<BuildRunDetailsProviding> provider, nlohmann::json arguments) {
    auto appID = requiredStringArgument("appID", arguments);
    if (!appID) {
        co_return ToolFailure::arguments(std::move(appID).error()).result();
    }
    auto workflowID = requiredStringArgument("workflowID", arguments);
    if (!workflowID) {
        co_return ToolFailure::arguments(std::move(workflowID).error()).result();
    }
    auto runID = requiredStringArgument("runID", arguments);
    if (!runID) {
        co_return ToolFailure::arguments(std::move(runID).error()).result();
    }
    auto details = co_await provider->runDetails(std::move(*appID), std::move(*workflowID), std::move(*runID));
    if (!details) {
        co_return ToolFailure::client(std::move(details).error()).result();
    }
    co_return resultOrFailure(RunDetailsReport::make(*details).toolResult());
}

}  // namespace

const nlohmann::json& RunDetailsTool::definition() {
    static const nlohmann::json definition = [] {
        nlohmann::json inputSchema = input(
            {
                {"appID", typed("string",
                                "The app that owns the run. Takes an id from list_apps, or the appID a list_runs run "
                                "reports.")},
                {"workflowID", typed("string",
                                     "The workflow that owns the run. Takes an id from list_workflows, or the "
                                     "workflowID a list_runs run reports.")},
                {"runID", typed("string",
                                "The run itself. Takes the runID a list_runs run reports, which is its id with the "
                                "two owners stripped off.")},
            },
            {"appID", "workflowID", "runID"});
        nlohmann::json outputSchema = object(
            {
                {"run", runSchema()},
                {"actions", array(actionSchema(),
                                  "The steps the run took, in the order the account reported them. Empty for a run "
                                  "that hasn't started one yet.")},
                {"actionsFailure", typed("string",
                                         "Why the breakdown could not be fetched, so an empty actions is not mistaken "
                                         "for a run that took no steps. Absent when it was fetched.")},
            },
            {"run", "actions"});
        return toolDefinition(
            name, "Build Run Details",
            "Reports one Xcode Cloud build run in full. All three arguments are required, and a run reported by "
            "list_runs carries every one of them: split its id — \"appID/workflowID/runID\" — or read appID, "
            "workflowID and runID from the run itself. Beyond what list_runs reports, this adds the run's "
            "createdDate, its git reference, the full head commits of both the branch it built and, for a pull "
            "request, the branch it targeted, and the step-by-step breakdown with each step's duration and its "
            "error, warning, analyzer-warning and test-failure counts — which is where a failure is actually "
            "described. Every step also reports the files it produced in artifacts — the archive, the log bundle, "
            "the .xcresult — each with a downloadURL, which is a short-lived App Store Connect link that has to be "
            "followed before it expires. A breakdown that could not be fetched is reported in actionsFailure rather "
            "than as a run that took no steps, and one step's files failing is reported in that step's "
            "artifactsFailure rather than as a step that produced nothing. Only the most recent runs of a workflow "
            "resolve, so a run from months ago is reported as unknown rather than found. Requires Orvanta to be "
            "running and signed in to App Store Connect.",
            std::move(inputSchema), std::move(outputSchema));
    }();
    return definition;
}

asio::awaitable<ToolResult> RunDetailsTool::call(nlohmann::json arguments) const {
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
