#pragma once
// What list_apps answers: the apps that passed the name filter, cut to the
// limit, and how many passed before the cut.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ListAppsArguments.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/ServiceApp.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ListAppsReport {
    struct App {
        std::string id;
        std::string name;
        std::string bundleID;
        std::optional<std::string> latestBuildDate;  // ISO 8601

        [[nodiscard]] static App make(const ServiceApp& app);
        friend bool operator==(const App&, const App&) = default;
    };

    std::vector<App> apps;
    std::int64_t totalCount = 0;

    static constexpr std::string_view notTextSentence = "The app list could not be encoded as text.";

    [[nodiscard]] static ListAppsReport make(const std::vector<ServiceApp>& apps, const ListAppsArguments& arguments);

    // The tool's output schema, from the report's description.
    [[nodiscard]] static nlohmann::json outputSchema();
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ListAppsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ListAppsReport&, const ListAppsReport&) = default;
};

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

}  // namespace orvanta
