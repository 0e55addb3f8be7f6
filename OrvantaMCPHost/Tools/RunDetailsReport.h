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
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/Records/ServiceError.h"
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
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<RunDetailsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const RunDetailsReport&, const RunDetailsReport&) = default;
};

template <>
struct RecordDescription<RunDetailsReport::Run> {
    using T = RunDetailsReport::Run;
    static constexpr auto fields = std::tuple_cat(
        RecordDescription<ListRunsReport::Run>::fields,
        std::tuple{
            Field{"createdDate", &T::createdDate,
                  "When Apple created the run, which precedes startedDate by however long it waited for a build "
                  "host.",
                  FieldFormat::dateTime},
            Field{"sourceCommit", &T::sourceCommit,
                  "The head commit of the branch the run built, when the account reported it."},
            Field{"destinationCommit", &T::destinationCommit,
                  "The head commit of the branch a pull request targeted. Absent for other runs."},
            Field{"gitReferenceID", &T::gitReferenceID,
                  "The identifier of the branch or tag the run built, as the account knows it."},
        });
};

template <>
struct RecordDescription<RunDetailsReport::Action> {
    // The companion's step, its dates as text and its failure under the report's own name.
    using T = RunDetailsReport::Action;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"actionType", &T::actionType, "What the step does."},
        Field{"status", &T::status, "The step's state, reported the same way a run's is."},
        Field{"startedDate", &T::startedDate, "", FieldFormat::dateTime},
        Field{"finishedDate", &T::finishedDate, "", FieldFormat::dateTime},
        Field{"durationSeconds", &T::durationSeconds,
              "How long the step took. Absent until it has both started and finished."},
        Field{"isRequiredToPass", &T::isRequiredToPass, "Whether the run fails when this step does."},
        Field{"issueCounts", &T::issueCounts,
              "What the step recorded. Absent while it is still running, and a count is absent when the account "
              "reported none for it."},
        Field{"artifacts", &T::artifacts,
              "The files the step produced, in file-type then file-name order. Empty for a step that produced "
              "none."},
        Field{"artifactsFailure", &T::artifactsFailure,
              "Why the step's files could not be fetched, so an empty artifacts is not mistaken for a step that "
              "produced none. Absent when they were fetched."},
    };
};

template <>
struct RecordDescription<RunDetailsReport> {
    using T = RunDetailsReport;
    static constexpr std::tuple fields{
        Field{"run", &T::run},
        Field{"actions", &T::actions,
              "The steps the run took, in the order the account reported them. Empty for a run that hasn't "
              "started one yet."},
        Field{"actionsFailure", &T::actionsFailure,
              "Why the breakdown could not be fetched, so an empty actions is not mistaken for a run that took no "
              "steps. Absent when it was fetched."},
    };
};

}  // namespace orvanta
