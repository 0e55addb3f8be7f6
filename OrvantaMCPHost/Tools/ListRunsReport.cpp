#include "OrvantaMCPHost/Tools/ListRunsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct ReportFields<ListRunsReport::Run> {
    using T = ListRunsReport::Run;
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
        Field{"startedDate", &T::startedDate},
        Field{"finishedDate", &T::finishedDate},
        Field{"durationSeconds", &T::durationSeconds},
        Field{"commitSHA", &T::commitSHA},
        Field{"commitMessage", &T::commitMessage},
        Field{"pullRequestID", &T::pullRequestID},
        Field{"isComplete", &T::isComplete},
    };
};

template <>
struct ReportFields<ListRunsReport::Failure> {
    using T = ListRunsReport::Failure;
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID},
        Field{"workflowName", &T::workflowName},
        Field{"message", &T::message},
    };
};

template <>
struct ReportFields<ListRunsReport> {
    using T = ListRunsReport;
    static constexpr std::tuple fields{
        Field{"runs", &T::runs},
        Field{"totalCount", &T::totalCount},
        Field{"failures", &T::failures},
    };
};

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
    return reportJSON(*this);
}

Expected<ListRunsReport, std::string> ListRunsReport::fromJSON(const nlohmann::json& json) {
    return reportFromJSON<ListRunsReport>(json);
}

Expected<std::string, ServiceError> ListRunsReport::jsonText() const {
    return reportJSONText(*this, notTextSentence);
}

Expected<ToolResult, ToolFailure> ListRunsReport::toolResult() const {
    return reportToolResult(jsonText());
}

}  // namespace orvanta
