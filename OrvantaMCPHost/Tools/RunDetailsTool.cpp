/*
 * Serves run_details. A static JSON definition describes the three required identifiers and the
 * report's output schema. Each call reads the arguments, asks the provider for the run and turns
 * its answer into a tool result. Failures of the arguments, of the provider or of encoding the
 * report each leave as a failure result, so call yields a ToolResult.
 */
#include "OrvantaMCPHost/Tools/RunDetailsTool.h"

#include "OrvantaMCPHost/Tools/RunDetailsReport.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

using namespace schema;

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<BuildRunDetailsProviding> provider, nlohmann::json arguments) {
    // Arguments are checked in the order appID, workflowID, runID, and the first bad one ends the
    // call, so a call missing all three is told only about appID.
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
    // The identifiers are already trimmed and non-empty here, and each is moved into the
    // provider's call.
    auto details = co_await provider->runDetails(std::move(*appID), std::move(*workflowID), std::move(*runID));
    if (!details) {
        // A provider failure goes out through ToolFailure::client, which sets it apart from the
        // argument failures above.
        co_return ToolFailure::client(std::move(details).error()).result();
    }
    // Encoding the report can itself fail, and resultOrFailure folds that failure into a result as
    // well.
    co_return resultOrFailure(RunDetailsReport::make(std::move(*details)).toolResult());
}

}  // namespace

const nlohmann::json& RunDetailsTool::definition() {
    // Built once by the immediately invoked lambda on the first call. C++ initialises a
    // function-local static only once even with concurrent callers, and every later call returns
    // the same object.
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
            std::move(inputSchema), RunDetailsReport::outputSchema());
    }();
    return definition;
}

asio::awaitable<ToolResult> RunDetailsTool::call(nlohmann::json arguments) const {
    // Copying provider_ into answer gives the coroutine its own reference, so the provider lives
    // as long as the pending call even if this tool goes first.
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
