#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {
namespace {

std::optional<ListWorkflowsReport::Version> reportVersion(const std::optional<ServiceWorkflow::Version>& version) {
    if (!version) {
        return std::nullopt;
    }
    return ListWorkflowsReport::Version{version->name, version->version};
}

}  // namespace

nlohmann::json ListWorkflowsReport::Version::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    setIfPresent(object, "name", name);
    setIfPresent(object, "version", version);
    return object;
}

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

nlohmann::json ListWorkflowsReport::Workflow::toJSON() const {
    nlohmann::json object = {
        {"id", id}, {"name", name}, {"appID", appID}, {"appName", appName}, {"isEnabled", isEnabled},
    };
    setIfPresent(object, "description", description);
    setIfPresent(object, "xcodeVersion", xcodeVersion);
    setIfPresent(object, "macOSVersion", macOSVersion);
    setIfPresent(object, "scmRepositoryID", scmRepositoryID);
    setIfPresent(object, "lastModifiedDate", lastModifiedDate);
    return object;
}

nlohmann::json ListWorkflowsReport::Failure::toJSON() const {
    return {{"appID", appID}, {"appName", appName}, {"message", message}};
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
    nlohmann::json object = {{"workflows", reportJSON(workflows)}, {"totalCount", totalCount}};
    setIfPresent(object, "failures", failures);
    return object;
}

Expected<std::string, ServiceError> ListWorkflowsReport::jsonText() const {
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> ListWorkflowsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
