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
        ReportField{"startedDate", &T::startedDate},
        ReportField{"finishedDate", &T::finishedDate},
        ReportField{"durationSeconds", &T::durationSeconds},
        ReportField{"commitSHA", &T::commitSHA},
        ReportField{"commitMessage", &T::commitMessage},
        ReportField{"pullRequestID", &T::pullRequestID},
        ReportField{"isComplete", &T::isComplete},
    };
};

template <>
struct ReportFields<ListRunsReport::Failure> {
    using T = ListRunsReport::Failure;
    static constexpr std::tuple fields{
        ReportField{"appID", &T::appID},
        ReportField{"appName", &T::appName},
        ReportField{"workflowID", &T::workflowID},
        ReportField{"workflowName", &T::workflowName},
        ReportField{"message", &T::message},
    };
};

template <>
struct ReportFields<ListRunsReport> {
    using T = ListRunsReport;
    static constexpr std::tuple fields{
        ReportField{"runs", &T::runs},
        ReportField{"totalCount", &T::totalCount},
        ReportField{"failures", &T::failures},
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
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> ListRunsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
