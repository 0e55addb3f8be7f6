#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct RecordDescription<ListWorkflowsReport::Workflow> {
    using T = ListWorkflowsReport::Workflow;
    static constexpr std::tuple fields{
        Field{"id", &T::id, "The identifier other Orvanta tools take for this workflow."},
        Field{"name", &T::name},
        Field{"appID", &T::appID, "The id list_apps reports for the app that owns this."},
        Field{"appName", &T::appName},
        Field{"isEnabled", &T::isEnabled},
        Field{"description", &T::description},
        Field{"xcodeVersion", &T::xcodeVersion, "The Xcode toolchain this workflow builds against."},
        Field{"macOSVersion", &T::macOSVersion, "The macOS build host this workflow runs on."},
        Field{"scmRepositoryID", &T::scmRepositoryID, "The repository this workflow builds from."},
        Field{"lastModifiedDate", &T::lastModifiedDate, "When the workflow was last edited.", FieldFormat::dateTime},
    };
};

template <>
struct RecordDescription<ListWorkflowsReport> {
    using T = ListWorkflowsReport;
    static constexpr std::tuple fields{
        Field{"workflows", &T::workflows},
        Field{"totalCount", &T::totalCount, "How many workflows matched before limit was applied."},
        Field{"failures", &T::failures,
              "The apps that could not answer, so a short list is not mistaken for a complete one. Absent when "
              "every app answered."},
    };
};

ListWorkflowsReport::Workflow ListWorkflowsReport::Workflow::make(const ServiceWorkflow& workflow) {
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
    if (!list.failures.empty()) {
        report.failures = list.failures;
    }
    return report;
}

ORVANTA_REPORT_FORMS(ListWorkflowsReport)

}  // namespace orvanta
