/*
 * Builds the list_runs report from the companion's run list: the first runs up to the limit become
 * Run entries, totalCount counts every returned run, and workflow failures are carried along. No
 * name filter applies here.
 */
#include "OrvantaMCPHost/Tools/ListRunsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

ListRunsReport::Run ListRunsReport::Run::make(ServiceBuildRun run) {
    return Run{
        .id = std::move(run.id),
        .runID = std::move(run.runID),
        .number = run.number,
        .appID = std::move(run.appID),
        .appName = std::move(run.appName),
        .workflowID = std::move(run.workflowID),
        .workflowName = std::move(run.workflowName),
        .status = run.status,
        .startReason = run.startReason,
        .branch = std::move(run.branch),
        .startedDate = reportText(run.startedDate),
        .finishedDate = reportText(run.finishedDate),
        .durationSeconds = run.durationSeconds,
        .commitSHA = std::move(run.commitSHA),
        .commitMessage = std::move(run.commitMessage),
        .pullRequestID = std::move(run.pullRequestID),
        .isComplete = run.isComplete,
    };
}

ListRunsReport ListRunsReport::make(const ServiceBuildRunList& list, const ListRunsArguments& arguments) {
    // totalCount is the size before the cut: 30 runs with limit 10 report 10 runs and totalCount
    // 30.
    ListRunsReport report{{}, static_cast<std::int64_t>(list.runs.size()), std::nullopt};
    for (const ServiceBuildRun* run : firstEntries(list.runs, arguments.limit)) {
        // *run is const, so Run::make gets a copy and its moves take from that copy, leaving list
        // unchanged.
        report.runs.push_back(Run::make(*run));
    }
    if (!list.failures.empty()) {
        report.failures = list.failures;
    }
    return report;
}

ORVANTA_REPORT_FORMS(ListRunsReport)

}  // namespace orvanta
