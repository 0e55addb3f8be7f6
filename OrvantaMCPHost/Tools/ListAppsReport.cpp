#include "OrvantaMCPHost/Tools/ListAppsReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct ReportFields<ListAppsReport::App> {
    using T = ListAppsReport::App;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"bundleID", &T::bundleID},
        Field{"latestBuildDate", &T::latestBuildDate},
    };
};

template <>
struct ReportFields<ListAppsReport> {
    using T = ListAppsReport;
    static constexpr std::tuple fields{
        Field{"apps", &T::apps},
        Field{"totalCount", &T::totalCount},
    };
};

ListAppsReport::App ListAppsReport::App::make(const ServiceApp& app) {
    return App{app.id, app.name, app.bundleID, reportText(app.latestBuildDate)};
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
    return reportJSON(*this);
}

Expected<ListAppsReport, std::string> ListAppsReport::fromJSON(const nlohmann::json& json) {
    return reportFromJSON<ListAppsReport>(json);
}

Expected<std::string, ServiceError> ListAppsReport::jsonText() const {
    return reportJSONText(*this, notTextSentence);
}

Expected<ToolResult, ToolFailure> ListAppsReport::toolResult() const {
    return reportToolResult(jsonText());
}

}  // namespace orvanta
