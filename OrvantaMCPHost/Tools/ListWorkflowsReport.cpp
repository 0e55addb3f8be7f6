/*
 * Builds the list_workflows report: selectEntries filters the companion's workflows by name and
 * cuts them to the limit, each kept one is copied into a Workflow, and app failures are carried
 * along when there are any.
 */
#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

ListWorkflowsReport::Workflow ListWorkflowsReport::Workflow::make(const ServiceWorkflow& workflow) {
    // Copies every field from the const record; only lastModifiedDate changes form, through
    // reportText.
    return Workflow{
        .id = workflow.id,
        .name = workflow.name,
        .appID = workflow.appID,
        .appName = workflow.appName,
        .isEnabled = workflow.isEnabled,
        .description = workflow.description,
        .xcodeVersion = workflow.xcodeVersion,
        .macOSVersion = workflow.macOSVersion,
        .scmRepositoryID = workflow.scmRepositoryID,
        .lastModifiedDate = reportText(workflow.lastModifiedDate),
    };
}

ListWorkflowsReport ListWorkflowsReport::make(const ServiceWorkflowList& list, const ListWorkflowsArguments& arguments) {
    auto selection = selectEntries(list.workflows, arguments.nameContains, arguments.limit,
                                   [](const ServiceWorkflow& workflow) -> const std::string& { return workflow.name; });
    ListWorkflowsReport report{{}, selection.totalCount, std::nullopt};
    for (const ServiceWorkflow* workflow : selection.taken) {
        report.workflows.push_back(Workflow::make(*workflow));
    }
    // Leaving failures nullopt when the list is empty keeps the report's rule that the field is
    // never an empty list.
    if (!list.failures.empty()) {
        report.failures = list.failures;
    }
    return report;
}

ORVANTA_REPORT_FORMS(ListWorkflowsReport)

}  // namespace orvanta
