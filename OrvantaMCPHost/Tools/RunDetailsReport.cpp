#include "OrvantaMCPHost/Tools/RunDetailsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct ReportFields<RunDetailsReport::Commit> {
    using T = RunDetailsReport::Commit;
    static constexpr std::tuple fields{
        Field{"commitSHA", &T::commitSHA},
        Field{"message", &T::message},
        Field{"webURL", &T::webURL},
        Field{"authorName", &T::authorName},
        Field{"committerName", &T::committerName},
    };
};

template <>
struct ReportFields<RunDetailsReport::Run> {
    using T = RunDetailsReport::Run;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"runID", &T::runID},
        Field{"number", &T::number},
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID},
        Field{"workflowName", &T::workflowName},
        Field{"status", &T::status},
        Field{"startReason", &T::startReason},
        Field{"branch", &T::branch},
        Field{"createdDate", &T::createdDate},
        Field{"startedDate", &T::startedDate},
        Field{"finishedDate", &T::finishedDate},
        Field{"durationSeconds", &T::durationSeconds},
        Field{"commitSHA", &T::commitSHA},
        Field{"commitMessage", &T::commitMessage},
        Field{"sourceCommit", &T::sourceCommit},
        Field{"destinationCommit", &T::destinationCommit},
        Field{"pullRequestID", &T::pullRequestID},
        Field{"gitReferenceID", &T::gitReferenceID},
        Field{"isComplete", &T::isComplete},
    };
};

template <>
struct ReportFields<RunDetailsReport::IssueCounts> {
    using T = RunDetailsReport::IssueCounts;
    static constexpr std::tuple fields{
        Field{"errorCount", &T::errorCount},
        Field{"warningCount", &T::warningCount},
        Field{"analyzerWarningCount", &T::analyzerWarningCount},
        Field{"testFailureCount", &T::testFailureCount},
    };
};

template <>
struct ReportFields<RunDetailsReport::Artifact> {
    using T = RunDetailsReport::Artifact;
    static constexpr std::tuple fields{
        Field{"downloadURL", &T::downloadURL},
        Field{"fileName", &T::fileName},
        Field{"fileType", &T::fileType},
        Field{"fileSize", &T::fileSize},
    };
};

template <>
struct ReportFields<RunDetailsReport::Action> {
    using T = RunDetailsReport::Action;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"actionType", &T::actionType},
        Field{"status", &T::status},
        Field{"startedDate", &T::startedDate},
        Field{"finishedDate", &T::finishedDate},
        Field{"durationSeconds", &T::durationSeconds},
        Field{"isRequiredToPass", &T::isRequiredToPass},
        Field{"issueCounts", &T::issueCounts},
        Field{"artifacts", &T::artifacts},
        Field{"artifactsFailure", &T::artifactsFailure},
    };
};

template <>
struct ReportFields<RunDetailsReport> {
    using T = RunDetailsReport;
    static constexpr std::tuple fields{
        Field{"run", &T::run},
        Field{"actions", &T::actions},
        Field{"actionsFailure", &T::actionsFailure},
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
    return reportJSONText(*this, notTextSentence);
}

Expected<ToolResult, ToolFailure> RunDetailsReport::toolResult() const {
    return reportToolResult(jsonText());
}

}  // namespace orvanta
