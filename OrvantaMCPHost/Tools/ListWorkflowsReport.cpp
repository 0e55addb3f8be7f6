#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct ReportFields<ListWorkflowsReport::Version> {
    using T = ListWorkflowsReport::Version;
    static constexpr std::tuple fields{
        Field{"name", &T::name},
        Field{"version", &T::version},
    };
};

template <>
struct ReportFields<ListWorkflowsReport::Workflow> {
    using T = ListWorkflowsReport::Workflow;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"isEnabled", &T::isEnabled},
        Field{"description", &T::description},
        Field{"xcodeVersion", &T::xcodeVersion},
        Field{"macOSVersion", &T::macOSVersion},
        Field{"scmRepositoryID", &T::scmRepositoryID},
        Field{"lastModifiedDate", &T::lastModifiedDate},
    };
};

template <>
struct ReportFields<ListWorkflowsReport::Failure> {
    using T = ListWorkflowsReport::Failure;
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"message", &T::message},
    };
};

template <>
struct ReportFields<ListWorkflowsReport> {
    using T = ListWorkflowsReport;
    static constexpr std::tuple fields{
        Field{"workflows", &T::workflows},
        Field{"totalCount", &T::totalCount},
        Field{"failures", &T::failures},
    };
};

namespace {

std::optional<ListWorkflowsReport::Version> reportVersion(const std::optional<ServiceWorkflow::Version>& version) {
    if (!version) {
        return std::nullopt;
    }
    return ListWorkflowsReport::Version{version->name, version->version};
}

}  // namespace

ListWorkflowsReport::Workflow ListWorkflowsReport::Workflow::make(const ServiceWorkflow& workflow) {
    return Workflow{
        .id = workflow.id,
        .name = workflow.name,
        .appID = workflow.appID,
        .appName = workflow.appName,
        .isEnabled = workflow.isEnabled,
        .description = workflow.description,
        .xcodeVersion = reportVersion(workflow.xcodeVersion),
        .macOSVersion = reportVersion(workflow.macOSVersion),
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
        report.failures.emplace();
        for (const ServiceAppFailure& failure : list.failures) {
            report.failures->push_back(Failure{failure.appID, failure.appName, failure.message});
        }
    }
    return report;
}

nlohmann::json ListWorkflowsReport::toJSON() const {
    return reportJSON(*this);
}

Expected<ListWorkflowsReport, std::string> ListWorkflowsReport::fromJSON(const nlohmann::json& json) {
    return reportFromJSON<ListWorkflowsReport>(json);
}

Expected<std::string, ServiceError> ListWorkflowsReport::jsonText() const {
    return reportJSONText(*this, notTextSentence);
}

Expected<ToolResult, ToolFailure> ListWorkflowsReport::toolResult() const {
    return reportToolResult(jsonText());
}

}  // namespace orvanta
