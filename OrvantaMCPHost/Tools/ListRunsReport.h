#pragma once
// What list_runs answers: the runs the companion returned, newest first, cut
// to the limit, how many it returned, and the workflows whose runs failed to
// load.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ListRunsArguments.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/ServiceBuildRunList.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ListRunsReport {
    struct Run {
        std::string id;
        std::string runID;
        std::optional<std::int64_t> number;
        std::string appID;  // the id list_apps reports
        std::string appName;
        std::string workflowID;
        std::string workflowName;
        std::optional<ServiceBuildRun::Status> status;
        std::optional<ServiceBuildRun::StartReason> startReason;
        std::optional<std::string> branch;
        std::optional<std::string> startedDate;   // ISO 8601
        std::optional<std::string> finishedDate;  // ISO 8601
        std::optional<double> durationSeconds;
        std::optional<std::string> commitSHA;
        std::optional<std::string> commitMessage;
        std::optional<std::string> pullRequestID;
        bool isComplete = false;

        [[nodiscard]] static Run make(ServiceBuildRun run);  // by value: a run about to go gives its texts up
        friend bool operator==(const Run&, const Run&) = default;
    };

    // The companion's record, carried unchanged.
    using Failure = ServiceWorkflowFailure;

    std::vector<Run> runs;
    std::int64_t totalCount = 0;
    std::optional<std::vector<Failure>> failures;  // absent, never empty, when every workflow answered

    static constexpr std::string_view notTextSentence = "The build run list could not be encoded as text.";

    [[nodiscard]] static ListRunsReport make(const ServiceBuildRunList& list, const ListRunsArguments& arguments);

    // The tool's output schema, from the report's description.
    [[nodiscard]] static nlohmann::json outputSchema();
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ListRunsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ListRunsReport&, const ListRunsReport&) = default;
};

// run_details reports the same run with what only the details carry (RunDetailsReport.h adds to these fields).
template <>
struct RecordDescription<ListRunsReport::Run> {
    using T = ListRunsReport::Run;
    static constexpr std::tuple fields{
        Field{"id", &T::id, "The identifier other Orvanta tools take for this run, as \"appID/workflowID/runID\"."},
        Field{"runID", &T::runID, "The build run's own identifier, without its owners."},
        Field{"number", &T::number, "The build number. Absent for a run Apple hasn't numbered yet."},
        Field{"appID", &T::appID, "The id list_apps reports for the app that owns this."},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID, "The id list_workflows reports for the workflow that owns this."},
        Field{"workflowName", &T::workflowName},
        Field{"status", &T::status, "Absent for a just-created run the account reported no state for."},
        Field{"startReason", &T::startReason, "What triggered the run."},
        Field{"branch", &T::branch, "The branch or tag the run built."},
        Field{"startedDate", &T::startedDate, "", FieldFormat::dateTime},
        Field{"finishedDate", &T::finishedDate, "", FieldFormat::dateTime},
        Field{"durationSeconds", &T::durationSeconds,
              "How long the run took. Absent until it has both started and finished."},
        Field{"commitSHA", &T::commitSHA},
        Field{"commitMessage", &T::commitMessage},
        Field{"pullRequestID", &T::pullRequestID, "Present when a pull request triggered the run."},
        Field{"isComplete", &T::isComplete, "Whether the run has stopped moving, in either direction."},
    };
};

template <>
struct RecordDescription<ListRunsReport> {
    using T = ListRunsReport;
    static constexpr std::tuple fields{
        Field{"runs", &T::runs},
        Field{"totalCount", &T::totalCount, "How many runs the app reported before limit was applied."},
        Field{"failures", &T::failures,
              "The workflows that could not answer, so a short list is not mistaken for a complete one. Absent "
              "when every workflow answered."},
    };
};

}  // namespace orvanta
