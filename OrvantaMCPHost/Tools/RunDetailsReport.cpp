#include "OrvantaMCPHost/Tools/RunDetailsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct ReportFields<RunDetailsReport::Commit> {
    using T = RunDetailsReport::Commit;
    static constexpr std::tuple fields{
        ReportField{"commitSHA", &T::commitSHA},
        ReportField{"message", &T::message},
        ReportField{"webURL", &T::webURL},
        ReportField{"authorName", &T::authorName},
        ReportField{"committerName", &T::committerName},
    };
};

template <>
struct ReportFields<RunDetailsReport::Run> {
    using T = RunDetailsReport::Run;
    static constexpr std::tuple fields{
        ReportField{"id", &T::id},
        ReportField{"runID", &T::runID},
        ReportField{"number", &T::number},
        ReportField{"appID", &T::appID},
        ReportField{"appName", &T::appName},
        ReportField{"workflowID", &T::workflowID},
        ReportField{"workflowName", &T::workflowName},
        ReportField{"status", &T::status},
        ReportField{"startReason", &T::startReason},
        ReportField{"branch", &T::branch},
        ReportField{"createdDate", &T::createdDate},
        ReportField{"startedDate", &T::startedDate},
        ReportField{"finishedDate", &T::finishedDate},
        ReportField{"durationSeconds", &T::durationSeconds},
        ReportField{"commitSHA", &T::commitSHA},
        ReportField{"commitMessage", &T::commitMessage},
        ReportField{"sourceCommit", &T::sourceCommit},
        ReportField{"destinationCommit", &T::destinationCommit},
        ReportField{"pullRequestID", &T::pullRequestID},
        ReportField{"gitReferenceID", &T::gitReferenceID},
        ReportField{"isComplete", &T::isComplete},
    };
};

template <>
struct ReportFields<RunDetailsReport::IssueCounts> {
    using T = RunDetailsReport::IssueCounts;
    static constexpr std::tuple fields{
        ReportField{"errorCount", &T::errorCount},
        ReportField{"warningCount", &T::warningCount},
        ReportField{"analyzerWarningCount", &T::analyzerWarningCount},
        ReportField{"testFailureCount", &T::testFailureCount},
    };
};

template <>
struct ReportFields<RunDetailsReport::Artifact> {
    using T = RunDetailsReport::Artifact;
    static constexpr std::tuple fields{
        ReportField{"downloadURL", &T::downloadURL},
        ReportField{"fileName", &T::fileName},
        ReportField{"fileType", &T::fileType},
        ReportField{"fileSize", &T::fileSize},
    };
};

template <>
struct ReportFields<RunDetailsReport::Action> {
    using T = RunDetailsReport::Action;
    static constexpr std::tuple fields{
        ReportField{"id", &T::id},
        ReportField{"name", &T::name},
        ReportField{"actionType", &T::actionType},
        ReportField{"status", &T::status},
        ReportField{"startedDate", &T::startedDate},
        ReportField{"finishedDate", &T::finishedDate},
        ReportField{"durationSeconds", &T::durationSeconds},
        ReportField{"isRequiredToPass", &T::isRequiredToPass},
        ReportField{"issueCounts", &T::issueCounts},
        ReportField{"artifacts", &T::artifacts},
        ReportField{"artifactsFailure", &T::artifactsFailure},
    };
};

template <>
struct ReportFields<RunDetailsReport> {
    using T = RunDetailsReport;
    static constexpr std::tuple fields{
        ReportField{"run", &T::run},
        ReportField{"actions", &T::actions},
        ReportField{"actionsFailure", &T::actionsFailure},
    };
};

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

RunDetailsReport RunDetailsReport::make(const ServiceBuildRunDetails& details) {
    RunDetailsReport report{Run::make(details), {}, details.actionsFailureMessage};
    report.actions.reserve(details.actions.size());
    for (const ServiceBuildAction& action : details.actions) {
        report.actions.push_back(Action::make(action));
    }
    return report;
}

nlohmann::json RunDetailsReport::toJSON() const {
    return reportJSON(*this);
}

Expected<RunDetailsReport, std::string> RunDetailsReport::fromJSON(const nlohmann::json& json) {
    return reportFromJSON<RunDetailsReport>(json);
}

Expected<std::string, ServiceError> RunDetailsReport::jsonText() const {
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> RunDetailsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
