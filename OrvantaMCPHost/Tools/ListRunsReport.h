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
#include "OrvantaMCPService/ServiceBuildRunList.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ListRunsReport {
    struct Run {
        std::string id;
        std::string runID;
        std::optional<std::int64_t> number;
        std::string appID;
        std::string appName;
        std::string workflowID;
        std::string workflowName;
        std::optional<std::string> status;       // the raw value, e.g. "SUCCEEDED"
        std::optional<std::string> startReason;  // the raw value, e.g. "PULL_REQUEST_UPDATE"
        std::optional<std::string> branch;
        std::optional<std::string> startedDate;   // ISO 8601
        std::optional<std::string> finishedDate;  // ISO 8601
        std::optional<double> durationSeconds;
        std::optional<std::string> commitSHA;
        std::optional<std::string> commitMessage;
        std::optional<std::string> pullRequestID;
        bool isComplete = false;

        [[nodiscard]] static Run make(const ServiceBuildRun& run);
        friend bool operator==(const Run&, const Run&) = default;
    };

    struct Failure {
        std::string appID;
        std::string appName;
        std::string workflowID;
        std::string workflowName;
        std::string message;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    std::vector<Run> runs;
    std::int64_t totalCount = 0;
    std::optional<std::vector<Failure>> failures;  // absent, never empty, when every workflow answered

    static constexpr std::string_view notTextSentence = "The build run list could not be encoded as text.";

    [[nodiscard]] static ListRunsReport make(const ServiceBuildRunList& list, const ListRunsArguments& arguments);

    [[nodiscard]] nlohmann::json toJSON() const;
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ListRunsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ListRunsReport&, const ListRunsReport&) = default;
};

}  // namespace orvanta
