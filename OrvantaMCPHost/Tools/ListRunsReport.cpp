#include "OrvantaMCPHost/Tools/ListRunsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

ListRunsReport::Run ListRunsReport::Run::make(const ServiceBuildRun& run) {
    return Run{
        .id = run.id,
        .runID = run.runID,
        .number = run.number,
        .appID = run.appID,
        .appName = run.appName,
        .workflowID = run.workflowID,
        .workflowName = run.workflowName,
        .status = reportText(run.status),
        .startReason = reportText(run.startReason),
        .branch = run.branch,
        .startedDate = reportText(run.startedDate),
        .finishedDate = reportText(run.finishedDate),
        .durationSeconds = run.durationSeconds,
        .commitSHA = run.commitSHA,
        .commitMessage = run.commitMessage,
        .pullRequestID = run.pullRequestID,
        .isComplete = run.isComplete,
    };
}

nlohmann::json ListRunsReport::Run::toJSON() const {
    nlohmann::json object = {
        {"id", id},
        {"runID", runID},
        {"appID", appID},
        {"appName", appName},
        {"workflowID", workflowID},
        {"workflowName", workflowName},
        {"isComplete", isComplete},
    };
    setIfPresent(object, "number", number);
    setIfPresent(object, "status", status);
    setIfPresent(object, "startReason", startReason);
    setIfPresent(object, "branch", branch);
    setIfPresent(object, "startedDate", startedDate);
    setIfPresent(object, "finishedDate", finishedDate);
    setIfPresent(object, "durationSeconds", durationSeconds);
    setIfPresent(object, "commitSHA", commitSHA);
    setIfPresent(object, "commitMessage", commitMessage);
    setIfPresent(object, "pullRequestID", pullRequestID);
    return object;
}

nlohmann::json ListRunsReport::Failure::toJSON() const {
    return {
        {"appID", appID}, {"appName", appName}, {"workflowID", workflowID}, {"workflowName", workflowName},
        {"message", message},
    };
}

ListRunsReport ListRunsReport::make(const ServiceBuildRunList& list, const ListRunsArguments& arguments) {
    ListRunsReport report{{}, static_cast<std::int64_t>(list.runs.size()), std::nullopt};
    for (const ServiceBuildRun* run : firstEntries(list.runs, arguments.limit)) {
        report.runs.push_back(Run::make(*run));
    }
    if (!list.failures.empty()) {
        report.failures.emplace();
        for (const ServiceWorkflowFailure& failure : list.failures) {
            report.failures->push_back(
                Failure{failure.appID, failure.appName, failure.workflowID, failure.workflowName, failure.message});
        }
    }
    return report;
}

nlohmann::json ListRunsReport::toJSON() const {
    nlohmann::json object = {{"runs", reportJSON(runs)}, {"totalCount", totalCount}};
    setIfPresent(object, "failures", failures);
    return object;
}

Expected<std::string, ServiceError> ListRunsReport::jsonText() const {
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> ListRunsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
