#pragma once
// What run_details answers: one run in full, its steps with their issue
// counts and files, and why the steps or a step's files could not be
// fetched. A pure translation of the companion's record: dates become ISO
// 8601 text, everything else is copied in order.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ListRunsReport.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct RunDetailsReport {
    // The companion's records, carried unchanged. Every field absent is still
    // a commit (or counts) and is written as {}.
    using Commit = ServiceBuildRunDetails::Commit;
    using IssueCounts = ServiceBuildAction::IssueCounts;
    using Artifact = ServiceBuildAction::Artifact;

    // The run as list_runs reports it, with what only the details carry.
    struct Run : ListRunsReport::Run {
        std::optional<std::string> createdDate;  // ISO 8601
        std::optional<Commit> sourceCommit;
        std::optional<Commit> destinationCommit;
        std::optional<std::string> gitReferenceID;

        // Needs the details' own fields as well as the run's.
        [[nodiscard]] static Run make(ServiceBuildRunDetails details);
        friend bool operator==(const Run&, const Run&) = default;
    };

    struct Action {
        std::string id;
        std::optional<std::string> name;
        std::optional<ServiceBuildAction::ActionType> actionType;
        std::optional<ServiceBuildRun::Status> status;
        std::optional<std::string> startedDate;   // ISO 8601
        std::optional<std::string> finishedDate;  // ISO 8601
        std::optional<double> durationSeconds;
        bool isRequiredToPass = false;
        std::optional<IssueCounts> issueCounts;
        std::optional<std::vector<Artifact>> artifacts;  // empty: no files; absent: not known
        std::optional<std::string> artifactsFailure;

        [[nodiscard]] static Action make(ServiceBuildAction action);
        friend bool operator==(const Action&, const Action&) = default;
    };

    Run run;
    std::vector<Action> actions;
    std::optional<std::string> actionsFailure;

    static constexpr std::string_view notTextSentence = "The build run could not be encoded as text.";

    // By value, as every make here: details about to go give their texts up.
    [[nodiscard]] static RunDetailsReport make(ServiceBuildRunDetails details);

    // The tool's output schema, from the report's description.
    [[nodiscard]] static nlohmann::json outputSchema();
    [[nodiscard]] nlohmann::json toJSON() const;
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<RunDetailsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const RunDetailsReport&, const RunDetailsReport&) = default;
};

}  // namespace orvanta
