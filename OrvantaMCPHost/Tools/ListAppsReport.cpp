#include "OrvantaMCPHost/Tools/ListAppsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportSelection.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct RecordDescription<ListAppsReport::App> {
    using T = ListAppsReport::App;
    static constexpr std::tuple fields{
        Field{"id", &T::id, "The identifier other Orvanta tools take for this app."},
        Field{"name", &T::name},
        Field{"bundleID", &T::bundleID},
        Field{"latestBuildDate", &T::latestBuildDate, "When the app last built. Absent when it never has.",
              FieldFormat::dateTime},
    };
};

template <>
struct RecordDescription<ListAppsReport> {
    using T = ListAppsReport;
    static constexpr std::tuple fields{
        Field{"apps", &T::apps},
        Field{"totalCount", &T::totalCount, "How many apps matched before limit was applied."},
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

ORVANTA_REPORT_FORMS(ListAppsReport)

}  // namespace orvanta
