#pragma once
// What list_workflows answers: the workflows that passed the name filter, cut
// to the limit, how many passed before the cut, and the apps whose workflows
// failed to load.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ListWorkflowsArguments.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceWorkflowList.h"
#include "platform/Expected.h"

namespace orvanta {

struct ListWorkflowsReport {
    // The companion's records, carried unchanged. Both fields absent is still
    // a version and is written as {}.
    using Version = ServiceWorkflow::Version;
    using Failure = ServiceAppFailure;

    struct Workflow {
        std::string id;
        std::string name;
        std::string appID;  // the id list_apps reports
        std::string appName;
        bool isEnabled = false;
        std::optional<std::string> description;
        std::optional<Version> xcodeVersion;  // the companion's record, unchanged
        std::optional<Version> macOSVersion;
        std::optional<std::string> scmRepositoryID;
        std::optional<std::string> lastModifiedDate;  // ISO 8601

        [[nodiscard]] static Workflow make(const ServiceWorkflow& workflow);
        friend bool operator==(const Workflow&, const Workflow&) = default;
    };

    std::vector<Workflow> workflows;
    std::int64_t totalCount = 0;
    std::optional<std::vector<Failure>> failures;  // absent, never empty, when every app answered

    static constexpr std::string_view notTextSentence = "The workflow list could not be encoded as text.";

    [[nodiscard]] static ListWorkflowsReport make(const ServiceWorkflowList& list,
                                                  const ListWorkflowsArguments& arguments);

    // The tool's output schema, from the report's description.
    [[nodiscard]] static nlohmann::json outputSchema();
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ListWorkflowsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ListWorkflowsReport&, const ListWorkflowsReport&) = default;
};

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

}  // namespace orvanta
