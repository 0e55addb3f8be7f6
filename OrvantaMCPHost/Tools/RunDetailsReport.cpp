#include "OrvantaMCPHost/Tools/RunDetailsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {
namespace {

std::optional<RunDetailsReport::Commit> reportCommit(const std::optional<ServiceBuildRunDetails::Commit>& commit) {
    if (!commit) {
        return std::nullopt;
    }
    return RunDetailsReport::Commit{commit->commitSHA, commit->message, commit->webURL, commit->authorName,
                                    commit->committerName};
}

std::optional<RunDetailsReport::IssueCounts> reportIssueCounts(
    const std::optional<ServiceBuildAction::IssueCounts>& counts) {
    if (!counts) {
        return std::nullopt;
    }
    return RunDetailsReport::IssueCounts{counts->errorCount, counts->warningCount, counts->analyzerWarningCount,
                                         counts->testFailureCount};
}

std::optional<std::vector<RunDetailsReport::Artifact>> reportArtifacts(
    const std::optional<std::vector<ServiceBuildAction::Artifact>>& artifacts) {
    if (!artifacts) {
        return std::nullopt;
    }
    std::vector<RunDetailsReport::Artifact> result;
    result.reserve(artifacts->size());
    for (const auto& artifact : *artifacts) {
        result.push_back({artifact.downloadURL, artifact.fileName, reportText(artifact.fileType), artifact.fileSize});
    }
    return result;
}

}  // namespace

nlohmann::json RunDetailsReport::Commit::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    setIfPresent(object, "commitSHA", commitSHA);
    setIfPresent(object, "message", message);
    setIfPresent(object, "webURL", webURL);
    setIfPresent(object, "authorName", authorName);
    setIfPresent(object, "committerName", committerName);
    return object;
}

RunDetailsReport::Run RunDetailsReport::Run::make(const ServiceBuildRunDetails& details) {
    const ServiceBuildRun& run = details.run;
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
        .createdDate = reportText(details.createdDate),
        .startedDate = reportText(run.startedDate),
        .finishedDate = reportText(run.finishedDate),
        .durationSeconds = run.durationSeconds,
        .commitSHA = run.commitSHA,
        .commitMessage = run.commitMessage,
        .sourceCommit = reportCommit(details.sourceCommit),
        .destinationCommit = reportCommit(details.destinationCommit),
        .pullRequestID = run.pullRequestID,
        .gitReferenceID = details.gitReferenceID,
        .isComplete = run.isComplete,
    };
}

nlohmann::json RunDetailsReport::Run::toJSON() const {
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
    setIfPresent(object, "createdDate", createdDate);
    setIfPresent(object, "startedDate", startedDate);
    setIfPresent(object, "finishedDate", finishedDate);
    setIfPresent(object, "durationSeconds", durationSeconds);
    setIfPresent(object, "commitSHA", commitSHA);
    setIfPresent(object, "commitMessage", commitMessage);
    setIfPresent(object, "sourceCommit", sourceCommit);
    setIfPresent(object, "destinationCommit", destinationCommit);
    setIfPresent(object, "pullRequestID", pullRequestID);
    setIfPresent(object, "gitReferenceID", gitReferenceID);
    return object;
}

nlohmann::json RunDetailsReport::IssueCounts::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    setIfPresent(object, "errorCount", errorCount);
    setIfPresent(object, "warningCount", warningCount);
    setIfPresent(object, "analyzerWarningCount", analyzerWarningCount);
    setIfPresent(object, "testFailureCount", testFailureCount);
    return object;
}

nlohmann::json RunDetailsReport::Artifact::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    setIfPresent(object, "downloadURL", downloadURL);
    setIfPresent(object, "fileName", fileName);
    setIfPresent(object, "fileType", fileType);
    setIfPresent(object, "fileSize", fileSize);
    return object;
}

RunDetailsReport::Action RunDetailsReport::Action::make(const ServiceBuildAction& action) {
    return Action{
        .id = action.id,
        .name = action.name,
        .actionType = reportText(action.actionType),
        .status = reportText(action.status),
        .startedDate = reportText(action.startedDate),
        .finishedDate = reportText(action.finishedDate),
        .durationSeconds = action.durationSeconds,
        .isRequiredToPass = action.isRequiredToPass,
        .issueCounts = reportIssueCounts(action.issueCounts),
        .artifacts = reportArtifacts(action.artifacts),
        .artifactsFailure = action.artifactsFailureMessage,
    };
}

nlohmann::json RunDetailsReport::Action::toJSON() const {
    nlohmann::json object = {{"id", id}, {"isRequiredToPass", isRequiredToPass}};
    setIfPresent(object, "name", name);
    setIfPresent(object, "actionType", actionType);
    setIfPresent(object, "status", status);
    setIfPresent(object, "startedDate", startedDate);
    setIfPresent(object, "finishedDate", finishedDate);
    setIfPresent(object, "durationSeconds", durationSeconds);
    setIfPresent(object, "issueCounts", issueCounts);
    setIfPresent(object, "artifacts", artifacts);
    setIfPresent(object, "artifactsFailure", artifactsFailure);
    return object;
}

RunDetailsReport RunDetailsReport::make(const ServiceBuildRunDetails& details) {
    RunDetailsReport report{Run::make(details), {}, details.actionsFailureMessage};
    report.actions.reserve(details.actions.size());
    for (const ServiceBuildAction& action : details.actions) {
        report.actions.push_back(Action::make(action));
    }
    return report;
}

nlohmann::json RunDetailsReport::toJSON() const {
    nlohmann::json object = {{"run", run.toJSON()}, {"actions", reportJSON(actions)}};
    setIfPresent(object, "actionsFailure", actionsFailure);
    return object;
}

Expected<std::string, ServiceError> RunDetailsReport::jsonText() const {
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> RunDetailsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
