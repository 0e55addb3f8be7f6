/*
 * Builds the list_apps report: selectEntries filters the companion's apps by name and cuts them to
 * the limit, and each kept app becomes an App whose build date reportText turns to text.
 */
#include "OrvantaMCPHost/Tools/ListAppsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

ListAppsReport::App ListAppsReport::App::make(const ServiceApp& app) {
    return App{app.id, app.name, app.bundleID, reportText(app.latestBuildDate)};
}

ListAppsReport ListAppsReport::make(const std::vector<ServiceApp>& apps, const ListAppsArguments& arguments) {
    // Declaring a const reference return makes the lambda hand back each app's own name rather
    // than a copy.
    auto selection = selectEntries(apps, arguments.nameContains, arguments.limit,
                                   [](const ServiceApp& app) -> const std::string& { return app.name; });
    ListAppsReport report{{}, selection.totalCount};
    for (const ServiceApp* app : selection.taken) {
        report.apps.push_back(App::make(*app));
    }
    return report;
}

ORVANTA_REPORT_FORMS(ListAppsReport)

}  // namespace orvanta
