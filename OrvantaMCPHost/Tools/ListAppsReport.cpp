#include "OrvantaMCPHost/Tools/ListAppsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

ListAppsReport::App ListAppsReport::App::make(const ServiceApp& app) {
    return App{app.id, app.name, app.bundleID, reportText(app.latestBuildDate)};
}

nlohmann::json ListAppsReport::App::toJSON() const {
    nlohmann::json object = {{"id", id}, {"name", name}, {"bundleID", bundleID}};
    setIfPresent(object, "latestBuildDate", latestBuildDate);
    return object;
}

ListAppsReport ListAppsReport::make(const std::vector<ServiceApp>& apps, const ListAppsArguments& arguments) {
    auto selection = selectEntries(apps, arguments.nameContains, arguments.limit,
                                   [](const ServiceApp& app) -> const std::string& { return app.name; });
    ListAppsReport report{{}, selection.totalCount};
    for (const ServiceApp* app : selection.taken) {
        report.apps.push_back(App::make(*app));
    }
    return report;
}

nlohmann::json ListAppsReport::toJSON() const {
    return {{"apps", reportJSON(apps)}, {"totalCount", totalCount}};
}

Expected<std::string, ServiceError> ListAppsReport::jsonText() const {
    return reportJSONText(toJSON(), notTextSentence);
}

Expected<ToolResult, ToolFailure> ListAppsReport::toolResult() const {
    return reportToolResult(toJSON(), notTextSentence);
}

}  // namespace orvanta
