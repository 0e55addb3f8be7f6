/*
 * Turns the companion's run details into the run_details report by moving each piece across. The
 * run and its own fields go into Run, each step into Action, and the breakdown's failure message
 * into actionsFailure. Dates pass through reportText to become ISO 8601 text.
 */
#include "OrvantaMCPHost/Tools/RunDetailsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

RunDetailsReport::Run RunDetailsReport::Run::make(ServiceBuildRunDetails details) {
    // The base part comes from list_runs' own make, so the fields the two tools share are
    // converted by the same code.
    return Run{
        ListRunsReport::Run::make(std::move(details.run)),
        reportText(details.createdDate),
        std::move(details.sourceCommit),
        std::move(details.destinationCommit),
        std::move(details.gitReferenceID),
    };
}

RunDetailsReport::Action RunDetailsReport::Action::make(ServiceBuildAction action) {
    return Action{
        .id = std::move(action.id),
        .name = std::move(action.name),
        .actionType = action.actionType,
        .status = action.status,
        .startedDate = reportText(action.startedDate),
        .finishedDate = reportText(action.finishedDate),
        .durationSeconds = action.durationSeconds,
        .isRequiredToPass = action.isRequiredToPass,
        .issueCounts = action.issueCounts,
        .artifacts = std::move(action.artifacts),
        .artifactsFailure = std::move(action.artifactsFailureMessage),
    };
}

RunDetailsReport RunDetailsReport::make(ServiceBuildRunDetails details) {
    RunDetailsReport report{{}, {}, std::move(details.actionsFailureMessage)};
    report.actions.reserve(details.actions.size());
    for (ServiceBuildAction& action : details.actions) {
        report.actions.push_back(Action::make(std::move(action)));
    }
    // This comes last because it consumes details whole, so the actions and the failure message
    // must already have been moved out above.
    report.run = Run::make(std::move(details));
    return report;
}

ORVANTA_REPORT_FORMS(RunDetailsReport)

}  // namespace orvanta
